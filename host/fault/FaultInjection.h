// The stand-in's fault-injection switch: tests arm one site so that the k-th
// call there throws, and watch the plug-in's failure paths run on a real
// merge, a real scene write or a real record read. Off by default; while
// nothing is armed a site costs one test of a flag.
//
// Sites:
//   Merge        the host's merge of a scene file: each object the reader
//                makes, then each node added to the scene (just before its
//                node-added notification), counts one call;
//   SceneWriter  each object the scene writer saves;
//   RecordLoad   each ILoad read (OpenChunk, Read, string reads) made while
//                an object of a plug-in's class (one whose descriptor names
//                a module instance) loads from a scene file, whether the file
//                is opened or merged;
//   FileRead     each ReadFile call (win/FileApi.h).
//
// Hazard: one fault at a time. It fires once, on the k-th counted call after
// Arm, then the switch is off again; Disarm turns it off before that.
#pragma once

namespace FaultInjection {

enum class Site { Merge, SceneWriter, RecordLoad, FileRead };
enum class Kind {
  HostException, // MAXException "Injected fault: <site> call k"
  OutOfMemory,   // std::bad_alloc
  CallFails,     // no exception: the call answers its failure (sites that ask Fails)
};

// Makes the k-th call (k >= 1) at site throw kind; the counts start at 0.
void Arm(Site site, int k, Kind kind);
void Disarm();
// Whether the armed fault has thrown since the last Arm.
bool Fired();
// The calls counted at the armed site since the last Arm.
int Calls();

namespace detail {
extern bool armed;
void Count(Site site);
bool CountFails(Site site);
} // namespace detail

// A call at site: throws when it is the armed one.
inline void Hit(Site site) {
  if (detail::armed) detail::Count(site);
}

// A call at a site that can fail without an exception: answers true when it
// is the armed one and the kind is CallFails (the caller then fails as the
// real call would); throws for the other kinds, as Hit does.
inline bool Fails(Site site) { return detail::armed && detail::CountFails(site); }

} // namespace FaultInjection

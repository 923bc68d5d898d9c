// The load: brings the content of one reference file into the scene for its
// helper and binds it to the helper's records. Merges the file
// (MergeReferenceFile), flattens nested references that came with it,
// collects the merged layers, matches merged materials and nodes by name to
// the helper's records (a match is re-targeted and re-applies its overrides,
// the rest get new records), deletes again the merged nodes the user had
// deleted, applies the name prefix, adds the merged materials to the scene
// material library under free names, organises the merged layers and lets
// the records that asked for it finish. Called when a reference is added,
// when Active is switched on, by reload and reset, and after a scene is
// opened.
//
// Hazards: runs inside the batch bracket, opening and closing it itself only
// when no batch is open. A failure is reported ("Error Loading Reference"
// with the last step), unloads the reference and deletes what was merged;
// LoadReference never throws.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "win/FileTime.h"

class KelvaronsHelper;
class ReferenceMaker;
class ReferenceTarget;

// Broadcast with the helper as call parameter when a load starts, and when
// it ends without failure (loaded or not).
constexpr int NOTIFY_KV_PRE_LOAD = 0xDFA4;
constexpr int NOTIFY_KV_POST_LOAD = 0xDFA5;

// TRUE when the reference was loaded. FALSE at once for a loaded helper or
// one without parameter block; FALSE for an inactive helper; FALSE, with the
// helper unloaded and its records kept and fileTime cleared, when nothing was
// merged (no path, a circular reference, a missing or unreadable file).
BOOL LoadReference(KelvaronsHelper* helper);

// The full path of the file a load of helper merges now: the proxy file's
// while the proxy stands in (UseProxyInRender while rendering or on a network
// render server, else UseProxyInViewport), else the main file's.
MSTR ChooseReferenceFile(KelvaronsHelper* helper);
// The file's last-write time; zero when it cannot be read.
FILETIME ReadReferenceFileTime(const MSTR& path);

// Drop the records that carry no override (and null entries), from the last
// entry to the first.
void PruneRefNodes(KelvaronsHelper* helper);
void PruneRefMaterials(KelvaronsHelper* helper);

// Whether maker is one of target's dependents.
BOOL IsDependentOf(ReferenceMaker* maker, ReferenceTarget* target);

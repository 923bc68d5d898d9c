// LiveRefNodes: the node records that exist right now, in the order they
// were made, and the one scene-reset registration they share. Before the
// scene goes away (a scene file opens, a reset, a new scene, shutdown) every
// live record drops its node, so no record holds a node of a scene that is
// gone. When a scene file fails to open once it began, the scene from before
// stays, and every record takes back the node it dropped.
//
// Each record joins the list when it is made and leaves it when it dies
// (RefNode's constructors and destructor). One registration for all records
// keeps making and deleting records cheap however many exist: the host scans
// its handlers of a code on every registration.
//
// Hazards: a record may die, and new records may be made, while the list is
// being walked: a dead record is skipped, a new one is first told by the next
// broadcast (as the host does with its own handlers). Broadcasts may nest.
#pragma once

#include "refs/RefTypes.h"

#include <cstddef>
#include <utility>
#include <vector>

class RefNode;
struct NotifyInfo;

class LiveRefNodes {
public:
  // Appends record; registers the shared handler when it is the first.
  static void Add(RefNode* record);
  // Takes record out; the shared handler goes when the last record does.
  // A record that is not in the list is ignored.
  static void Remove(RefNode* record);

private:
  static LiveRefNodes& Instance();
  static void SceneResetProc(void* param, NotifyInfo* info);
  static void PostOpenProc(void* param, NotifyInfo* info);

  void TellAll();
  // Closes the gaps dead records left, once no walk is running and they are
  // many enough to be worth it; unregisters when nothing is left.
  void Tidy();

  std::vector<RefNode*> records_; // null where a record died
  // Each record and the node it dropped when a scene file began to open, by
  // handle: an open that fails leaves the scene, and they take them back.
  std::vector<std::pair<AnimHandle, AnimHandle>> dropped_;
  std::size_t gaps_ = 0;
  int walking_ = 0;
  bool registered_ = false;
};

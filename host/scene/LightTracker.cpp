#include "LightTracker.h"

#include "INode.h"
#include "Interface.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

void NodeAdded(void*, NotifyInfo* info) {
  if (info) GetLightTracker()->TrackNode(static_cast<INode*>(info->callParam));
}

// After an open or merge every light node of the scene is tracked (a merge
// also announces each node; an open does not).
void FileOpened(void*, NotifyInfo*) {
  GetCOREInterface()->EnumerateNodes([](INode* node) {
    GetLightTracker()->TrackNode(node);
    return true;
  });
}

} // namespace

void LightTracker::GetClassName(MSTR& s, bool /*localized*/) { s = L"Light Tracker"; }

bool IsLightNode(INode* node) {
  Object* obj = node && !node->IsRootNode() ? node->GetObjectRef() : nullptr;
  Object* base = obj ? obj->FindBaseObject() : nullptr;
  return base && base->SuperClassID() == LIGHT_CLASS_ID;
}

bool LightTracker::IsTracked(INode* node) const {
  return node && std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end();
}

void LightTracker::TrackNode(INode* node) {
  if (!IsLightNode(node) || !node->IsInScene() || IsTracked(node)) return;
  Compact();
  theHold.Suspend();
  nodes_.push_back(nullptr);
  ReplaceReference(NumRefs() - 1, node, FALSE);
  theHold.Resume();
}

void LightTracker::Compact() {
  // A deletion inside a hold empties a slot with an undo record that puts the
  // node back into that slot by number.
  if (theHold.NestingLevel() > 0 || theHold.UndoCount() > 0 || theHold.RedoCount() > 0) return;
  std::erase(nodes_, nullptr);
}

RefTargetHandle LightTracker::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

void LightTracker::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < NumRefs()) nodes_[static_cast<std::size_t>(i)] = dynamic_cast<INode*>(rtarg);
}

LightTracker* GetLightTracker() {
  // Kept for the whole process, as the scene is.
  static LightTracker* const tracker = [] {
    RegisterNotification(NodeAdded, nullptr, NOTIFY_SCENE_ADDED_NODE);
    RegisterNotification(FileOpened, nullptr, NOTIFY_FILE_POST_OPEN);
    return new LightTracker();
  }();
  return tracker;
}

namespace {

[[maybe_unused]] const bool kInstalled = [] {
  GetLightTracker();
  return true;
}();

} // namespace

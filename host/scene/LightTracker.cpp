#include "LightTracker.h"

#include "INode.h"
#include "Interface.h"
#include "io/SceneFileFormat.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "undo/Hold.h"

namespace {

void NodeAdded(void*, NotifyInfo* info) {
  if (info) GetLightTracker()->TrackNode(static_cast<INode*>(info->callParam));
}

// After an open every light node of the scene is tracked: an open announces
// no node. A merge announces each node it adds, so its scene is not walked.
void FileOpened(void*, NotifyInfo* info) {
  if (info && info->callParam && *static_cast<int*>(info->callParam) == SceneFileFormat::kFileTypeMerge) return;
  GetCOREInterface()->EnumerateNodes([](INode* node) {
    GetLightTracker()->TrackNode(node);
    return true;
  });
}

} // namespace

void LightTracker::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Light Tracker"); }

bool IsLightNode(INode* node) {
  Object* obj = node && !node->IsRootNode() ? node->GetObjectRef() : nullptr;
  Object* base = obj ? obj->FindBaseObject() : nullptr;
  return base && base->SuperClassID() == LIGHT_CLASS_ID;
}

bool LightTracker::IsTracked(INode* node) const { return node && slotOf_.contains(node); }

void LightTracker::TrackNode(INode* node) {
  if (!IsLightNode(node) || !node->IsInScene() || IsTracked(node)) return;
  Compact();
  theHold.Suspend();
  nodes_.push_back(nullptr);
  ReplaceReference(NumRefs() - 1, node, FALSE);
  theHold.Resume();
}

void LightTracker::Compact() {
  // Squeezing costs a pass over the slots, so it waits until the empty ones
  // are the majority.
  if (nodes_.size() <= 2 * slotOf_.size()) return;
  // A deletion inside a hold empties a slot with an undo record that puts the
  // node back into that slot by number.
  if (theHold.NestingLevel() > 0 || theHold.UndoCount() > 0 || theHold.RedoCount() > 0) return;
  std::erase(nodes_, nullptr);
  for (std::size_t i = 0; i < nodes_.size(); ++i) slotOf_[nodes_[i]] = static_cast<int>(i);
}

RefResult LightTracker::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  if (message != REFMSG_TARGET_DELETED) return REF_STOP;
  auto found = slotOf_.find(dynamic_cast<INode*>(hTarget));
  if (found != slotOf_.end()) ReplaceReference(found->second, nullptr);
  return REF_STOP;
}

RefTargetHandle LightTracker::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

void LightTracker::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= NumRefs()) return;
  INode*& slot = nodes_[static_cast<std::size_t>(i)];
  if (auto found = slotOf_.find(slot); found != slotOf_.end() && found->second == i) slotOf_.erase(found);
  slot = dynamic_cast<INode*>(rtarg);
  if (slot) slotOf_[slot] = i;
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

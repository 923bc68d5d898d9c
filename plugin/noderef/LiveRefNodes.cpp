#include "noderef/LiveRefNodes.h"

#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "scene/INode.h"

namespace {

// The scene-life-cycle notifications after which no record may hold a node
// of the scene that is going away.
constexpr int kSceneResetCodes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW,
                                    NOTIFY_SYSTEM_SHUTDOWN};

// Marks a record that is in no list.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

} // namespace

LiveRefNodes& LiveRefNodes::Instance() {
  // Never destroyed: records may still die while static objects are torn
  // down at exit.
  static auto* list = new LiveRefNodes;
  return *list;
}

void LiveRefNodes::Add(RefNode* record) {
  LiveRefNodes& list = Instance();
  record->liveSlot_ = list.records_.size();
  list.records_.push_back(record);
  if (!list.registered_) {
    for (int code : kSceneResetCodes) RegisterNotification(SceneResetProc, &list, code);
    RegisterNotification(PostOpenProc, &list, NOTIFY_FILE_POST_OPEN);
    list.registered_ = true;
  }
}

void LiveRefNodes::Remove(RefNode* record) {
  LiveRefNodes& list = Instance();
  const std::size_t slot = record->liveSlot_;
  if (slot >= list.records_.size() || list.records_[slot] != record) return;
  list.records_[slot] = nullptr;
  record->liveSlot_ = kNoSlot;
  ++list.gaps_;
  list.Tidy();
}

namespace {

// A merge announces itself as an open too; only a scene file replaces the
// scene.
bool IsSceneFileOpen(NotifyInfo* info) {
  const int* fileType = info ? static_cast<const int*>(info->callParam) : nullptr;
  return !fileType || *fileType == 0;
}

} // namespace

void LiveRefNodes::SceneResetProc(void* param, NotifyInfo* info) {
  auto* list = static_cast<LiveRefNodes*>(param);
  list->dropped_.clear();
  if (info && info->intcode == NOTIFY_FILE_PRE_OPEN) {
    if (!IsSceneFileOpen(info)) return;
    for (RefNode* record : list->records_)
      if (INode* node = record ? record->GetNode() : nullptr)
        list->dropped_.emplace_back(Animatable::GetHandleByAnim(record), Animatable::GetHandleByAnim(node));
  }
  list->TellAll();
}

void LiveRefNodes::PostOpenProc(void* param, NotifyInfo* info) {
  if (!IsSceneFileOpen(info)) return;
  auto* list = static_cast<LiveRefNodes*>(param);
  std::vector<std::pair<AnimHandle, AnimHandle>> dropped;
  dropped.swap(list->dropped_);
  // Nodes of a scene that was replaced are gone: only a failed open finds
  // them, still in the scene.
  for (const auto& [recordHandle, nodeHandle] : dropped) {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(recordHandle));
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(nodeHandle));
    if (record && node && node->IsInScene() && !record->GetNode()) record->TakeBackNode(node);
  }
}

void LiveRefNodes::TellAll() {
  ++walking_;
  // By index and up to the count at the start: dropping a node may delete
  // records (their slots turn null) or make new ones (appended, possibly
  // moving the storage).
  const std::size_t count = records_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (RefNode* record = records_[i]) record->DropNodeForSceneReset();
  --walking_;
  Tidy();
}

void LiveRefNodes::Tidy() {
  if (walking_ > 0) return;
  if (gaps_ == records_.size()) {
    records_.clear();
    gaps_ = 0;
    if (registered_) {
      for (int code : kSceneResetCodes) UnRegisterNotification(SceneResetProc, this, code);
      UnRegisterNotification(PostOpenProc, this, NOTIFY_FILE_POST_OPEN);
      dropped_.clear();
      registered_ = false;
    }
    return;
  }
  if (gaps_ * 2 <= records_.size()) return;
  std::size_t kept = 0;
  for (RefNode* record : records_) {
    if (!record) continue;
    record->liveSlot_ = kept;
    records_[kept++] = record;
  }
  records_.resize(kept);
  gaps_ = 0;
}

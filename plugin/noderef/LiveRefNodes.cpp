#include "noderef/LiveRefNodes.h"

#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"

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

void LiveRefNodes::SceneResetProc(void* param, NotifyInfo* info) {
  if (info && info->intcode == NOTIFY_FILE_PRE_OPEN) {
    const int* fileType = static_cast<const int*>(info->callParam);
    if (fileType && *fileType != 0) return;
  }
  static_cast<LiveRefNodes*>(param)->TellAll();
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

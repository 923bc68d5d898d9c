#include "NodeEventLog.h"

NodeEventNamespace::NodeKeyTab NodeEventLog::Take(Position& from) {
  const Position to = End();
  if (from < base_) from = base_;
  if (takenFrom_ != from || takenTo_ != to) {
    takenFrom_ = from;
    takenTo_ = to;
    taken_.clear();
    const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(from - base_);
    if (from >= recentFrom_) {
      // Nothing since recentFrom_ is there twice.
      taken_.assign(first, keys_.end());
    } else {
      KeySet seen;
      seen.Reserve(static_cast<std::size_t>(to - from));
      for (auto it = first; it != keys_.end(); ++it) {
        if (seen.Find(*it)) continue;
        seen.Set(*it, true);
        taken_.push_back(*it);
      }
    }
  }
  from = to;
  // This reader now reads from the end: a key named again must reach it.
  Restart();
  NodeEventNamespace::NodeKeyTab tab;
  tab.Resize(static_cast<int>(taken_.size()));
  for (auto key : taken_) tab.Append(key);
  return tab;
}

void NodeEventLog::DropBefore(Position from) {
  if (from <= base_) return;
  if (from >= End()) {
    base_ = End();
    // Released, not cleared: a merge's worth of keys need not stay reserved.
    keys_ = {};
  } else {
    keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(from - base_));
    base_ = from;
  }
  if (takenFrom_ < base_) {
    takenFrom_ = takenTo_ = 0;
    taken_ = {};
  }
}

// SharedSlots: for the rare maker that stores one target in several slots,
// how many slots beyond the first hold it. With it a maker of many slots
// learns whether dropping a target from one slot ends its link without
// searching every slot (a helper holding thousands of records drops them one
// by one). Counted as references are replaced, made exact whenever searched.
// Internal to host/refs.
#pragma once

#include <unordered_map>

class ReferenceMaker;
class ReferenceTarget;

class SharedSlots {
public:
  // One more slot of maker holds target, which another slot already held.
  static void Count(const ReferenceMaker* maker, const ReferenceTarget* target) {
    ++Counts()[maker][target];
    makers_ = counts_->size();
  }
  // Whether maker was counted storing target in several slots.
  static bool Counted(const ReferenceMaker* maker, const ReferenceTarget* target) {
    return !None() && CountedIn(maker, target);
  }
  // The slots of maker found holding target, after a search.
  static void Found(const ReferenceMaker* maker, const ReferenceTarget* target, int held) {
    if (held > 1) {
      Counts()[maker][target] = held - 1;
      makers_ = counts_->size();
    } else {
      Forget(maker, target);
    }
  }
  // maker stopped depending on target.
  static void Forget(const ReferenceMaker* maker, const ReferenceTarget* target) {
    if (!None()) ForgetIn(maker, target);
  }

  // maker stopped depending on every target.
  static void ForgetMaker(const ReferenceMaker* maker) {
    if (!None()) ForgetMakerIn(maker);
  }

private:
  using Map = std::unordered_map<const ReferenceMaker*, std::unordered_map<const ReferenceTarget*, int>>;

  // The map's side of the questions above, kept apart: every release of a
  // reference asks them and almost none finds a maker counted, so the
  // releases save no registers for the map's code.
  [[gnu::noinline]] static bool CountedIn(const ReferenceMaker* maker, const ReferenceTarget* target) {
    auto it = Counts().find(maker);
    return it != Counts().end() && it->second.count(target);
  }
  [[gnu::noinline]] static void ForgetIn(const ReferenceMaker* maker, const ReferenceTarget* target) {
    auto it = Counts().find(maker);
    if (it == Counts().end()) return;
    it->second.erase(target);
    if (it->second.empty()) Counts().erase(it);
    makers_ = counts_->size();
  }
  [[gnu::noinline]] static void ForgetMakerIn(const ReferenceMaker* maker) {
    Counts().erase(maker);
    makers_ = counts_->size();
  }

  // Whether no maker is counted: what every release of a reference asks,
  // answered by a count kept beside the map rather than through it.
  static bool None() { return makers_ == 0; }
  // Never destroyed: makers that other statics own may go after it would.
  // Null before any constructor runs, so no guard.
  static Map& Counts() {
    if (!counts_) counts_ = new Map();
    return *counts_;
  }
  static inline Map* counts_ = nullptr;
  // The makers in counts_, set at each change of it.
  static inline std::size_t makers_ = 0;
};

// SharedSlots: for the rare maker that stores one target in several slots,
// how many slots beyond the first hold it. With it a maker of many slots
// learns whether dropping a target from one slot ends its link without
// searching every slot (a helper holding thousands of records drops them one
// by one). Counted as references are replaced, made exact whenever searched.
// Internal to host/refs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class ReferenceMaker;
class ReferenceTarget;

class SharedSlots {
public:
  // One more slot of maker holds target, which another slot already held.
  static void Count(const ReferenceMaker* maker, const ReferenceTarget* target) {
    ++Counts()[Pair{maker, target}];
    pairs_ = counts_->size();
  }
  // Whether maker was counted storing target in several slots.
  static bool Counted(const ReferenceMaker* maker, const ReferenceTarget* target) {
    return !None() && CountedIn(maker, target);
  }
  // The slots of maker found holding target, after a search.
  static void Found(const ReferenceMaker* maker, const ReferenceTarget* target, int held) {
    if (held > 1) {
      Counts()[Pair{maker, target}] = held - 1;
      pairs_ = counts_->size();
    } else {
      Forget(maker, target);
    }
  }
  // maker stopped depending on target.
  static void Forget(const ReferenceMaker* maker, const ReferenceTarget* target) {
    if (!None()) ForgetIn(maker, target);
  }

  // maker is about to stop depending on every target in targets, the
  // targets it links to: a pair is counted only while its link stands.
  template <class Targets>
  static void ForgetMaker(const ReferenceMaker* maker, const Targets& targets) {
    if (None()) return;
    for (const ReferenceTarget* target : targets)
      if (target) ForgetIn(maker, target);
  }

private:
  // One entry a pair rather than a map of maps: a pair mostly lives from one
  // replace to the next (a stack puts a modifier it holds in a second slot,
  // then empties one), and an inner map cost a table and two nodes each time.
  struct Pair {
    const ReferenceMaker* maker;
    const ReferenceTarget* target;
    bool operator==(const Pair&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const Pair& pair) const {
      const auto maker = reinterpret_cast<std::uintptr_t>(pair.maker);
      const auto target = reinterpret_cast<std::uintptr_t>(pair.target);
      return std::hash<std::uintptr_t>()(maker ^ (target * 0x9E3779B97F4A7C15ull));
    }
  };
  using Map = std::unordered_map<Pair, int, PairHash>;

  // The map's side of the questions above, kept apart: every release of a
  // reference asks them and almost none finds a maker counted, so the
  // releases save no registers for the map's code.
  [[gnu::noinline]] static bool CountedIn(const ReferenceMaker* maker, const ReferenceTarget* target) {
    return Counts().count(Pair{maker, target}) != 0;
  }
  [[gnu::noinline]] static void ForgetIn(const ReferenceMaker* maker, const ReferenceTarget* target) {
    Counts().erase(Pair{maker, target});
    pairs_ = counts_->size();
  }

  // Whether no pair is counted: what every release of a reference asks,
  // answered by a count kept beside the map rather than through it.
  static bool None() { return pairs_ == 0; }
  // Never destroyed: makers that other statics own may go after it would.
  // Null before any constructor runs, so no guard.
  static Map& Counts() {
    if (!counts_) counts_ = new Map();
    return *counts_;
  }
  static inline Map* counts_ = nullptr;
  // The pairs in counts_, set at each change of it.
  static inline std::size_t pairs_ = 0;
};

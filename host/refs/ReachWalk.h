// ReachWalk: the state of one walk down what a target references
// (ReferenceTarget::LeadsTo: would a new reference close a cycle?). Every new
// reference asks, and a record a helper takes leads to dozens of targets, so
// a walk marks what it met on the objects themselves, with a stamp of its
// own, instead of searching a set of them: each target met costs a compare
// and a store. Internal to host/refs.
//
// Walks nest (nothing in LeadsTo calls out today, but a walk must not
// depend on that): a walk started inside another takes a stamp of its own
// and overwrites the outer walk's marks on what both meet, so the outer
// walk, once resumed, meets those again; it answers the same, at the cost of
// the repeated part.
#pragma once

#include "ReferenceMaker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ReachWalk {
public:
  // Starts a walk with a stamp no running walk holds.
  ReachWalk();
  // Takes its marks off what it met: the only marks left are those of the
  // walks running, so a new stamp matches none however often the stamps wrap
  // round.
  ~ReachWalk();
  ReachWalk(const ReachWalk&) = delete;
  ReachWalk& operator=(const ReachWalk&) = delete;

  // Queues maker unless this walk met it already.
  void Push(const ReferenceMaker* maker) {
    if (maker->reachStamp_ == stamp_) return;
    maker->reachStamp_ = stamp_;
    met_.push_back(maker);
  }
  // The next maker queued and not looked into yet, or null when none is left.
  const ReferenceMaker* Next() { return next_ < met_.size() ? met_[next_++] : nullptr; }

private:
  // What the running walks met, in the order they met it: each walk owns the
  // run from its first_ to the end, and a walk started inside it is gone
  // again before it reads on. Kept from one walk to the next: a warm walk
  // allocates nothing. Never destroyed: a maker that other statics own may
  // ask late. Hazard: the list may move while a walk is held, so it is read
  // by position only.
  static std::vector<const ReferenceMaker*>& Met() {
    if (!shared_) shared_ = new std::vector<const ReferenceMaker*>();
    return *shared_;
  }
  static inline std::vector<const ReferenceMaker*>* shared_ = nullptr;
  // The last stamp given out; 0 is no walk's.
  static inline std::uint32_t lastStamp_ = 0;

  // Met(), read at every step.
  std::vector<const ReferenceMaker*>& met_;
  std::uint32_t stamp_;
  std::size_t first_;
  std::size_t next_;
};

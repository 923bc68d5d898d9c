// Internal to the reference system: the state of one dependent enumeration
// (ReferenceTarget::DoEnumDependents), so that each maker is shown to the
// callback once however many paths lead to it.
#pragma once

#include "MetSet.h"
#include "RefTypes.h"

#include <vector>

class DependentWalk {
public:
  // Becomes the current walk until destroyed; walks nest. Inline, with the
  // spare set: most walks run alone, and a deletion starts one per node.
  DependentWalk() : seen_(TakeSeen()), outer_(current_) { current_ = this; }
  ~DependentWalk() {
    seen_->Clear();
    if (!spare_) spare_ = seen_;
    else KeepIdle(seen_);
    current_ = outer_;
  }
  DependentWalk(const DependentWalk&) = delete;
  DependentWalk& operator=(const DependentWalk&) = delete;

  static bool Active() { return current_ != nullptr; }
  // Marks the maker of handle as seen by the current walk; answers false
  // when it already was. Outside a walk every visit is a first one. Inline:
  // every maker a walk meets is marked.
  static bool FirstVisit(AnimHandle handle) { return !current_ || !current_->seen_->Met(handle); }

private:
  using Seen = MetSet<AnimHandle, 16>;
  // Taken from the sets idle since earlier walks: a warm walk allocates
  // nothing.
  Seen* seen_;
  // The sets of finished walks: the last one kept apart, as most walks run
  // alone and take it again, the others in a list.
  static Seen* spare_;
  static Seen* TakeSeen() {
    Seen* seen = spare_;
    if (!seen) return TakeIdle();
    spare_ = nullptr;
    return seen;
  }
  static std::vector<Seen*>& Idle();
  static Seen* TakeIdle();
  static void KeepIdle(Seen* seen);
  DependentWalk* outer_;
  static DependentWalk* current_;
};

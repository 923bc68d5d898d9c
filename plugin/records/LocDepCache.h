// LocDepCache: the answers of the local-dependency test (RefAnim::IsLocDep)
// that a helper's records gave under one value of its local-dependency stamp,
// by animatable handle. The first question under another stamp drops them.
// The host never gives a handle twice, so an animatable made where a deleted
// one was is never answered with the deleted one's answer. The table keeps its
// room from one stamp to the next: each unload asks about as many animatables
// as the one before, and answers hung on the animatables themselves cost a
// heap block each.
#pragma once

#include "refs/RefTypes.h"

#include <cstddef>
#include <vector>

class LocDepCache {
public:
  // Makes the answers hold for stamp: those of another stamp are dropped.
  void Use(int stamp);
  // The answer held for the animatable of handle: 0 or 1, or -1 when none.
  int Find(AnimHandle handle) const;
  // Holds answer for the animatable of handle, in place of an earlier one.
  void Set(AnimHandle handle, bool answer);
  // Find, and where no answer is held, holds "no" for the animatable of
  // handle: the start of a walk that a cycle must not start again.
  int FindOrHoldNo(AnimHandle handle);

private:
  // The slot of handle, or the empty slot where it goes.
  std::size_t SlotOf(AnimHandle handle) const;
  void Grow();

  // (handle << 1) | answer by open addressing; 0 is an empty slot (handles
  // begin at 1). The size is zero or a power of two.
  std::vector<AnimHandle> slots_;
  std::size_t used_ = 0;
  int stamp_ = 0;
};

// HeldHandles: the handles one step of the reference system keeps while it
// calls out (the dependents a target tells, the targets a deleted maker
// left). Every release of a reference, every deletion and every dependent
// walk needs such a list, and the calls it makes may start further ones
// inside it, so the lists share one stack: each takes the top, the ones
// started inside it push above it and are gone again before it reads on. A
// warm stack allocates nothing. Internal to host/refs.
//
// Hazard: the stack may move while a run is held, so a run is read by
// position (operator[]) each time, never through a pointer or a reference
// kept across a call out.
#pragma once

#include "RefTypes.h"

#include <cstddef>
#include <vector>

class HeldHandles {
public:
  HeldHandles() : first_(Stack().size()) {}
  ~HeldHandles() { Stack().resize(first_); }
  HeldHandles(const HeldHandles&) = delete;
  HeldHandles& operator=(const HeldHandles&) = delete;

  // Only while no run started since is still held.
  void Push(AnimHandle handle) {
    Stack().push_back(handle);
    ++count_;
  }
  std::size_t size() const { return count_; }
  AnimHandle operator[](std::size_t i) const { return Stack()[first_ + i]; }

private:
  // Never destroyed: objects that other statics own may be released late.
  // Null before any constructor runs, so no guard: every release asks it.
  static std::vector<AnimHandle>& Stack() {
    if (!stack_) stack_ = new std::vector<AnimHandle>();
    return *stack_;
  }
  static inline std::vector<AnimHandle>* stack_ = nullptr;

  std::size_t first_;
  std::size_t count_ = 0;
};

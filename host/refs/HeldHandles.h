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
  // The runs started inside this one are gone, so this run is the top: its
  // handles are taken off the end, with no test for growing.
  ~HeldHandles() {
    std::vector<AnimHandle>& stack = Stack();
    stack.erase(stack.end() - static_cast<std::ptrdiff_t>(count_), stack.end());
  }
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
  // Made before any constructor runs (an empty vector is a constant), so no
  // guard and no pointer to follow: every release reads it.
  union Kept {
    constexpr Kept() : stack() {}
    ~Kept() {}
    std::vector<AnimHandle> stack;
  };
  static std::vector<AnimHandle>& Stack() { return kept_.stack; }
  static Kept kept_;

  std::size_t first_;
  std::size_t count_ = 0;
};

constinit inline HeldHandles::Kept HeldHandles::kept_;

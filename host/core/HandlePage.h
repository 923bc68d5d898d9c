// One page of a table of live objects indexed by handle (handles only grow,
// so neighbouring handles share a page): the slots of N neighbouring handles
// and how many hold an object, so that a page can be freed with its last.
#pragma once

#include <array>
#include <cstddef>

template <class T, std::size_t N = 512>
struct HandlePage {
  static constexpr std::size_t kSize = N;

  std::array<T*, N> slots{};
  std::size_t live = 0;

  void Put(std::size_t handle, T* object) {
    slots[handle % N] = object;
    ++live;
  }
  // Empties handle's slot; answers whether the page is left empty.
  bool Take(std::size_t handle) {
    slots[handle % N] = nullptr;
    return --live == 0;
  }
  T* At(std::size_t handle) const { return slots[handle % N]; }
};

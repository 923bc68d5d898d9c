// HostHeapAllocator: a standard allocator that takes its blocks from the
// host's heap for scene objects (Animatable's own new and delete), for the
// plug-in's containers that are made and freed by the thousand with its
// records: blocks of one size cost a fraction of the C library's there.
#pragma once

#include "refs/Animatable.h"

#include <cstddef>

template <typename T> class HostHeapAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the host's blocks are aligned as operator new aligns");

public:
  using value_type = T;

  HostHeapAllocator() noexcept = default;
  template <typename U> HostHeapAllocator(const HostHeapAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(Animatable::operator new(count * sizeof(T))); }
  void deallocate(T* block, std::size_t) noexcept { Animatable::operator delete(block); }

  friend bool operator==(const HostHeapAllocator&, const HostHeapAllocator&) noexcept { return true; }
};

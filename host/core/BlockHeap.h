// BlockHeap: the host's own heap for the blocks of its scene objects (every
// Animatable's new and delete). A merged node is about ten objects (the
// node, its object and derived object, the modifier, the transform
// controller and its three parts, the parameter blocks), each made
// at every merge and freed at every deletion, and the C library's allocator
// spent more on a block than most of these objects spend being made: a
// merge finds its lists of freed blocks empty, a deletion coalesces every
// block it frees with its neighbours. Here the blocks of one size are cut
// from pieces of 16 KiB one after the other; a freed block goes back on its
// piece's list and is handed out again first, and a piece whose blocks are
// all free goes back, to be cut again for any size (one per size is kept
// for the next object). Pieces are small because a piece goes back only
// with its last block. They are cut from chunks of one huge page, which stay
// once made (BlockHeap.cpp says why). A block costs as much room as the C
// library's would (a pointer before it, the size rounded up to the
// alignment); one larger than the pieces hold comes from the C library.
//
// Not thread-safe: the scene's objects are made and freed on the main thread
// only.
#pragma once

#include <cstddef>

namespace BlockHeap {

// A block of at least bytes, aligned as operator new aligns; throws
// std::bad_alloc when no memory is left.
void* Allocate(std::size_t bytes);
// Gives back a block that Allocate answered (null does nothing).
void Free(void* block) noexcept;
// The bytes of the pieces that hold blocks now, as the C library would count
// them held: the heap's room lies outside the C library's own.
std::size_t BytesHeld() noexcept;

// The heap for a standard container's storage, as a scene object's own
// small lists (a node's children) are made and freed with the object.
template <class T>
struct Allocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(Allocate(count * sizeof(T))); }
  void deallocate(T* items, std::size_t) noexcept { Free(items); }

  template <class U>
  bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace BlockHeap

// RecordHeap: the heap blocks of the records (the operators new and delete
// of RefAnim and RefBase, and the blocks MakeWithPathRoom makes with room for
// a path). A merged node brings a node record and about eight RefAnim
// records, made at every load and reload and freed at every unload, and the
// C library's allocator spent more on each block than the record's own
// making does. Here the blocks of one size are cut from pieces of 64 KiB one
// after the other; a freed block goes back on its piece's list and is handed
// out again first, and a piece whose blocks are all free goes back to the C
// library (one per size is kept for the next record). A block costs its
// records the room the C library's would (a pointer before it, the size
// rounded up to the alignment). A block larger than any size the pieces hold
// comes from the C library itself.
//
// Not thread-safe: records are made and freed on the host's main thread
// only.
#pragma once

#include <cstddef>
#include <new>

namespace RecordHeap {

// A block of at least bytes, aligned as operator new aligns; throws
// std::bad_alloc when no memory is left.
void* Allocate(std::size_t bytes);
// Gives back a block that Allocate answered (null does nothing).
void Free(void* block) noexcept;

// The class-specific forms of new and delete that take a record's block from
// the heap: a record class derives from it. A record made with room for more
// than its class (a path after it) is freed by the one unsized delete too.
struct Blocks {
  static void* operator new(std::size_t bytes) { return Allocate(bytes); }
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
      return Allocate(bytes);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  static void operator delete(void* block) noexcept { Free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
};

} // namespace RecordHeap

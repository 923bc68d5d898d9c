// The check of a chunk tree's headers without opening any chunk, for trees
// a few chunks deep: the chunk reader's own check and the scene file's
// parse, which makes it for every object's chunks, share it inlined.
#pragma once

#include "ChunkFormat.h"

#include <cstddef>

namespace ChunkTree {

// The length word of the chunk header at h.
inline ULONG HeaderWord(const BYTE* h) {
  return ULONG(h[2]) | ULONG(h[3]) << 8 | ULONG(h[4]) << 16 | ULONG(h[5]) << 24;
}

// Whether every chunk header in [at, end) of bytes fits inside its parent,
// for a tree at most kShallow chunks deep whose bytes go on for a header's
// length past end: a header is read whole wherever it starts, and one that
// does not fit in its parent shows as a chunk that ends past it. A
// container's length word taken whole carries it past its parent's end too,
// since [at, end) lies inside one chunk and so spans less than the container
// bit: one comparison passes the usual chunk, a leaf that ends before its
// parent does. The parents' ends are kept in the frame, so that the walk
// calls nothing and saves no registers. 1 when sound, 0 when not, -1 when
// the tree goes deeper. Inlined into each check, so that neither calls.
constexpr std::size_t kShallow = 16;
[[gnu::always_inline]] inline int ShallowIsSound(const BYTE* bytes, std::size_t at, std::size_t end) {
  std::size_t ends[kShallow];
  std::size_t depth = 0;
  std::size_t parentEnd = end;
  for (;;) {
    // Out of every chunk that ends here, to the first with chunks left.
    while (at == parentEnd) {
      if (depth == 0) return 1;
      parentEnd = ends[--depth];
    }
    std::size_t word;
    do {
      word = HeaderWord(bytes + at);
      at += ChunkFormat::kHeaderSize + word;
    } while (at < parentEnd);
    if (at > parentEnd) [[unlikely]] {
      // Back to where its content starts: a container's, or a broken chunk's.
      at -= word;
      const std::size_t contentEnd = at + (word & ChunkFormat::kMaxLength);
      if (!(word & ChunkFormat::kContainerBit) || contentEnd > parentEnd) return 0;
      if (depth == kShallow) return -1;
      ends[depth++] = parentEnd;
      parentEnd = contentEnd;
    }
  }
}

} // namespace ChunkTree

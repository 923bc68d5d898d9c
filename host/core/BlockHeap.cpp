#include "BlockHeap.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kPieceBytes = std::size_t{16} * 1024;
// The pieces are cut from chunks of one huge page each, aligned to it: a
// scene of many thousand objects spreads over more small pages than the
// processor keeps translations for, and every object a deletion or a walk
// reaches cold cost a page walk as well as the miss. A chunk asks the system
// for huge pages (an advice: where they are off it is made of small ones).
// A piece whose blocks are all free goes back to the chunks' list of pieces.
constexpr std::size_t kChunkBytes = std::size_t{2} * 1024 * 1024;
// Under AddressSanitizer every block keeps a poisoned tail of at least this
// much, as the C library's blocks keep their redzones there, so that writing
// past an object is caught before it reaches the next block's piece pointer.
#ifdef KV_SANITIZE
constexpr std::size_t kRedzone = kAlignment;
#else
constexpr std::size_t kRedzone = 0;
#endif
// More than any allocator can answer: a request past it fails before the
// room added for the piece pointer and the alignment can wrap its size.
constexpr std::size_t kMostBytes = std::numeric_limits<std::size_t>::max() / 2;
// The largest stride a piece holds blocks of, in alignment units.
constexpr std::size_t kLargestStride = 64;

struct Piece;

// Every block follows the piece it was cut from (null for a block of its
// own), as the C library's blocks follow their size: the stride of a block
// is the room for both, rounded up to the alignment.
using Owner = Piece*;
static_assert(sizeof(Owner) < kAlignment);

// The largest request a piece's block holds: one compare sends every larger
// one (those too large for any allocator too) to the C library, and the
// stride of a smaller one is worked out without a wrap.
constexpr std::size_t kLargestPieceBytes = kLargestStride * kAlignment - sizeof(Owner) - kRedzone;

struct FreeBlock {
  FreeBlock* next;
};

struct alignas(kAlignment) Piece {
  // The distance from one block to the next, in alignment units.
  std::size_t stride;
  // Blocks in use.
  std::size_t live;
  FreeBlock* freed;
  // Where the part never handed out yet begins.
  std::byte* unused;
  // The last place a whole block can still be cut from: past it the piece
  // has room only for what is freed.
  std::byte* last;
  // The pieces of the stride that have room; a full piece that gets a block
  // back goes first.
  Piece* previous;
  Piece* next;
  bool listed;

  std::byte* End() { return reinterpret_cast<std::byte*>(this) + kPieceBytes; }
  std::size_t StrideBytes() const { return stride * kAlignment; }
};

// Pieces given back, handed out again before a new one is cut.
constinit FreeBlock* freedPieces = nullptr;
// The part of the newest chunk not cut into pieces yet.
constinit std::byte* chunkUnused = nullptr;
constinit std::byte* chunkEnd = nullptr;

// A chunk of pages never touched, aligned to its size. Not from the C
// library: its room may have been another block's before, already in as
// small pages, and the advice would not remake those as a huge one.
void* MapChunk() {
  // Twice the size, so that an aligned chunk lies within; the rest goes back.
  void* mapped = mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<std::byte*>(mapped);
  const std::size_t before = (kChunkBytes - reinterpret_cast<std::uintptr_t>(start) % kChunkBytes) % kChunkBytes;
  std::byte* chunk = start + before;
  if (before != 0) munmap(start, before);
  munmap(chunk + kChunkBytes, kChunkBytes - before);
  // Only an advice: without huge pages the chunk works as well.
  madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
#ifdef KV_SANITIZE
  // The leak check reads the C library's blocks for the pointers they hold,
  // not mapped room: the objects' own blocks would look lost.
  __lsan_register_root_region(chunk, kChunkBytes);
#endif
  return chunk;
}

// The pieces handed out and not given back.
constinit std::size_t piecesHeld = 0;

// Room for a piece. A chunk stays once made, as the C library keeps the room
// of the blocks given back to it: a chunk given back to the system and asked
// for again would cost its page faults anew at every merge after a deletion.
void* AllocatePiece() {
  if (FreeBlock* freed = freedPieces) {
    freedPieces = freed->next;
    // Plain room again, as a piece cut from a fresh chunk is.
    ASAN_UNPOISON_MEMORY_REGION(freed, kPieceBytes);
    return freed;
  }
  if (chunkUnused == chunkEnd) {
    chunkUnused = static_cast<std::byte*>(MapChunk());
    chunkEnd = chunkUnused + kChunkBytes;
  }
  void* piece = chunkUnused;
  chunkUnused += kPieceBytes;
  return piece;
}

// Gives back a piece whose blocks are all free.
void FreePiece(void* piece) {
  --piecesHeld;
  // Poisoned whole but for its link while it waits, so that a pointer kept
  // into a freed object is still caught as the C library's free caught it.
  ASAN_UNPOISON_MEMORY_REGION(piece, sizeof(FreeBlock));
  auto* freed = static_cast<FreeBlock*>(piece);
  freed->next = freedPieces;
  freedPieces = freed;
  ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(piece) + sizeof(FreeBlock), kPieceBytes - sizeof(FreeBlock));
}

// Per stride, the pieces with room.
constinit Piece* withRoom[kLargestStride + 1] = {};

Owner& OwnerOf(void* block) { return *reinterpret_cast<Owner*>(static_cast<std::byte*>(block) - sizeof(Owner)); }

void* AllocateOrThrow(std::size_t bytes) {
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

Piece* NewPiece(std::size_t stride) {
  auto* piece = new (AllocatePiece()) Piece{stride, 0, nullptr, nullptr, nullptr, nullptr, nullptr, false};
  ++piecesHeld;
  // The first owner slot sits just below an aligned address.
  piece->unused = reinterpret_cast<std::byte*>(piece + 1) + kAlignment - sizeof(Owner);
  piece->last = piece->End() - piece->StrideBytes();
  // Nothing past the head is an object's until handed out.
  ASAN_POISON_MEMORY_REGION(piece->unused, static_cast<std::size_t>(piece->End() - piece->unused));
  return piece;
}

void List(Piece* piece) {
  Piece*& head = withRoom[piece->stride];
  piece->previous = nullptr;
  piece->next = head;
  if (head != nullptr) head->previous = piece;
  head = piece;
  piece->listed = true;
}

void Unlist(Piece* piece) {
  if (piece->previous != nullptr) piece->previous->next = piece->next;
  else withRoom[piece->stride] = piece->next;
  if (piece->next != nullptr) piece->next->previous = piece->previous;
  piece->listed = false;
}

// The paths a block rarely takes, out of line: the usual one then keeps
// nothing across a call and needs no frame.

[[gnu::noinline]] void* AllocateLarge(std::size_t bytes) {
  // No block that large can be made, and the room added below must not wrap.
  if (bytes > kMostBytes) throw std::bad_alloc();
  void* block = static_cast<std::byte*>(AllocateOrThrow(bytes + kAlignment)) + kAlignment;
  OwnerOf(block) = nullptr;
  return block;
}

// A block from a new piece: no piece of the stride has room.
[[gnu::noinline]] void* AllocateInNewPiece(std::size_t bytes, std::size_t stride) {
  List(NewPiece(stride));
  return BlockHeap::Allocate(bytes);
}

// Answers block, cut from piece, which has no room left now.
[[gnu::noinline]] void* UnlistFull(Piece* piece, void* block) {
  Unlist(piece);
  return block;
}

} // namespace

namespace BlockHeap {

void* Allocate(std::size_t bytes) {
  if (bytes > kLargestPieceBytes) return AllocateLarge(bytes);
  const std::size_t stride = (bytes + sizeof(Owner) + kRedzone + kAlignment - 1) / kAlignment;
  Piece* piece = withRoom[stride];
  if (piece == nullptr) [[unlikely]]
    return AllocateInNewPiece(bytes, stride);
  ++piece->live;
  void* block;
  bool full;
  if (FreeBlock* freed = piece->freed) {
    ASAN_UNPOISON_MEMORY_REGION(freed, sizeof(FreeBlock));
    piece->freed = freed->next;
    block = freed;
    full = piece->freed == nullptr && piece->unused > piece->last;
  } else {
    block = piece->unused + sizeof(Owner);
    ASAN_UNPOISON_MEMORY_REGION(piece->unused, sizeof(Owner));
    OwnerOf(block) = piece;
    piece->unused += stride * kAlignment;
    full = piece->unused > piece->last;
  }
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(block) + bytes, stride * kAlignment - sizeof(Owner) - bytes);
  if (full) [[unlikely]]
    return UnlistFull(piece, block);
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  Piece* piece = OwnerOf(block);
  if (piece == nullptr) {
    std::free(static_cast<std::byte*>(block) - kAlignment);
    return;
  }
  // An empty piece goes back, unless it is the one piece of its stride with
  // room, kept for the next object.
  if (--piece->live == 0 && !(piece->listed && withRoom[piece->stride] == piece && piece->next == nullptr)) {
    if (piece->listed) Unlist(piece);
    FreePiece(piece);
    return;
  }
  ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = piece->freed;
  piece->freed = freed;
  ASAN_POISON_MEMORY_REGION(block, piece->StrideBytes() - sizeof(Owner));
  if (!piece->listed) List(piece);
}

std::size_t BytesHeld() noexcept { return piecesHeld * kPieceBytes; }

} // namespace BlockHeap

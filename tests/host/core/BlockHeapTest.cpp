// The host's heap: blocks of each size aligned and apart, a block given back
// handed out again before the heap grows, also from a piece that was full,
// and blocks made again after whole pieces went back, which wait poisoned.
#include "core/BlockHeap.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Blocks of bytes, each filled with its own number's byte.
std::vector<unsigned char*> FilledBlocks(std::size_t bytes, int count) {
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < count; ++i) {
    auto* block = static_cast<unsigned char*>(BlockHeap::Allocate(bytes));
    std::memset(block, i & 0xFF, bytes);
    blocks.push_back(block);
  }
  return blocks;
}

// Whether every block still holds its own fill: no two overlap.
bool Intact(const std::vector<unsigned char*>& blocks, std::size_t bytes) {
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t k = 0; k < bytes; ++k)
      if (blocks[i] != nullptr && blocks[i][k] != (i & 0xFF)) return false;
  return true;
}

void FreeAll(std::vector<unsigned char*>& blocks) {
  for (unsigned char* block : blocks) BlockHeap::Free(block);
  blocks.clear();
}

TEST(BlockHeap, BlocksOfEachSizeAreAlignedAndApart) {
  // Within the first stride, across it, the largest size pieces hold, past
  // it, and past a whole piece; more blocks than a piece holds of the small
  // ones.
  const std::size_t sizes[] = {0, 1, 8, 9, 200, 1016, 1017, 200000};
  for (int round = 0; round < 2; ++round) {
    for (std::size_t bytes : sizes) {
      SCOPED_TRACE(bytes);
      std::vector<unsigned char*> blocks = FilledBlocks(bytes, bytes > 1016 ? 3 : 5000);
      for (unsigned char* block : blocks)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
      EXPECT_TRUE(Intact(blocks, bytes));
      // The second round makes them again after the pieces went back.
      FreeAll(blocks);
    }
  }
  BlockHeap::Free(nullptr);
  // A size whose room would wrap is refused, not answered with a small block.
  EXPECT_THROW(BlockHeap::Allocate(SIZE_MAX), std::bad_alloc);
  EXPECT_THROW(BlockHeap::Allocate(SIZE_MAX - 8), std::bad_alloc);
}

TEST(BlockHeap, AFreedBlockIsHandedOutAgainFirst) {
  constexpr std::size_t kBytes = 1000;
  // Several pieces: the first ones full.
  std::vector<unsigned char*> blocks = FilledBlocks(kBytes, 200);
  unsigned char* fromFullPiece = blocks[10];
  BlockHeap::Free(fromFullPiece);
  blocks[10] = nullptr;
  EXPECT_TRUE(Intact(blocks, kBytes));
  EXPECT_EQ(BlockHeap::Allocate(kBytes), fromFullPiece);
  unsigned char* last = blocks.back();
  BlockHeap::Free(last);
  blocks.back() = nullptr;
  EXPECT_EQ(BlockHeap::Allocate(kBytes), last);
  blocks[10] = fromFullPiece;
  blocks.back() = last;
  FreeAll(blocks);
}

// What the heap holds is counted by its pieces: it grows as blocks fill new
// ones and goes back as they empty, but for the one kept for the next block.
TEST(BlockHeap, BytesHeldFollowsThePieces) {
  constexpr std::size_t kBytes = 1000;
  const std::size_t before = BlockHeap::BytesHeld();
  std::vector<unsigned char*> blocks = FilledBlocks(kBytes, 200);
  EXPECT_GE(BlockHeap::BytesHeld(), before + 200 * kBytes);
  FreeAll(blocks);
  EXPECT_LE(BlockHeap::BytesHeld(), before + 16 * 1024);
}

#ifdef KV_SANITIZE
// An object written past its end or read once freed is caught as a block of
// the C library's would be.
TEST(BlockHeap, PastTheEndAndFreedBytesArePoisoned) {
  for (std::size_t bytes : {std::size_t{1}, std::size_t{24}, std::size_t{304}, std::size_t{600}}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(BlockHeap::Allocate(bytes));
    EXPECT_FALSE(__asan_address_is_poisoned(block + bytes - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(block + bytes));
    BlockHeap::Free(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
  }
}

// A piece whose blocks all went back waits poisoned to be cut again, for any
// size: an object read after its piece went back is caught too.
TEST(BlockHeap, APieceGivenBackStaysPoisonedUntilCutAgain) {
  constexpr std::size_t kBytes = 1000;
  std::vector<unsigned char*> blocks = FilledBlocks(kBytes, 200);
  const std::vector<unsigned char*> freed = blocks;
  FreeAll(blocks);
  for (unsigned char* block : freed) EXPECT_TRUE(__asan_address_is_poisoned(block));
  std::vector<unsigned char*> again = FilledBlocks(40, 2000);
  EXPECT_TRUE(Intact(again, 40));
  FreeAll(again);
}
#endif

} // namespace

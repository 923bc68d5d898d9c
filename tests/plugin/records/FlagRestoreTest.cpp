// Flag helpers and their undo records, through the host's real hold.
#include "records/FlagBits.h"
#include "records/FlagRestore.h"
#include "refs/Animatable.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A plug-in record stand-in: the flag word lives in an animatable.
template <class Word>
struct Owner : Animatable {
  explicit Owner(Word initial = 0) : word(initial) {}
  SClass_ID SuperClassID() override { return 0; }
  Word word;
};

// Describes one flag width for the typed tests: the word type, the bit under test, unrelated bits
// that must survive, and the setter of that width behind a common signature. The tests can then be
// written once without branching on the width.
struct Width8 {
  using Word = BYTE;
  static constexpr std::uint64_t kMask = 0x04;
  // Shares no bit with kMask: 10100001 against 00000100. Setting the flag therefore gives 0xA5,
  // and clearing it gives 0xA1 again.
  static constexpr std::uint64_t kOthers = 0xA1;
  static void Set(Animatable* o, Word* w, std::uint64_t m, int on, int hold) { SetFlagBits8(o, w, static_cast<DWORD>(m), on, hold); }
};
struct Width16 {
  using Word = USHORT;
  static constexpr std::uint64_t kMask = 0x4000;
  static constexpr std::uint64_t kOthers = 0x0A01;
  static void Set(Animatable* o, Word* w, std::uint64_t m, int on, int hold) { SetFlagBits16(o, w, static_cast<DWORD>(m), on, hold); }
};
struct Width32 {
  using Word = DWORD;
  // The top bit, which would be the sign if the word were handled as a signed 32-bit number.
  static constexpr std::uint64_t kMask = 0x80000000u;
  static constexpr std::uint64_t kOthers = 0x00A00101u;
  static void Set(Animatable* o, Word* w, std::uint64_t m, int on, int hold) { SetFlagBits32(o, w, static_cast<DWORD>(m), on, hold); }
};
struct Width64 {
  using Word = std::uint64_t;
  // Above bit 31: a record that kept only 32 bits would lose it.
  static constexpr std::uint64_t kMask = std::uint64_t(1) << 40;
  // Bits 63, 8 and 0, so both halves of the word have something to lose.
  static constexpr std::uint64_t kOthers = 0x8000000000000101ull;
  // The mask is passed on at full width; a cast to DWORD as in the other widths would turn bit 40
  // into 0.
  static void Set(Animatable* o, Word* w, std::uint64_t m, int on, int hold) { SetFlagBits64(o, w, m, on, hold); }
};

// The hold is global, so open holds and undo steps of one test would otherwise be seen by the
// next.
class HoldTest : public ::testing::Test {
protected:
  void SetUp() override { theHold.ClearUndoBuffer(); }
  void TearDown() override {
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    // Records point at flag words inside owners local to a test, so none may be undone once that
    // test is over.
    theHold.ClearUndoBuffer();
  }
};

template <class W>
class FlagWidthTest : public HoldTest {};

using Widths = ::testing::Types<Width8, Width16, Width32, Width64>;
// Every typed test below runs once for each of the four widths.
TYPED_TEST_SUITE(FlagWidthTest, Widths);

TYPED_TEST(FlagWidthTest, SettingABitUndoesAndRedoesLeavingOtherBitsAlone) {
  using Word = typename TypeParam::Word;
  const Word mask = static_cast<Word>(TypeParam::kMask);
  const Word others = static_cast<Word>(TypeParam::kOthers);
  Owner<Word> owner(others);
  // A reference into the owner, so each check reads the word that undo and redo write to.
  Word& word = owner.word;

  theHold.Begin();
  // The last two arguments switch the bit on and ask for an undo record. The call must lie between
  // Begin and Accept, which turns the record into one undo step.
  TypeParam::Set(&owner, &word, mask, 1, 1);
  theHold.Accept(L"Set flag");
  EXPECT_EQ(word, static_cast<Word>(others | mask));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, others);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, static_cast<Word>(others | mask));
  // A second round trip must behave like the first.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, others);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, static_cast<Word>(others | mask));
}

TYPED_TEST(FlagWidthTest, ClearingASetBitUndoesAndRedoes) {
  using Word = typename TypeParam::Word;
  const Word mask = static_cast<Word>(TypeParam::kMask);
  const Word others = static_cast<Word>(TypeParam::kOthers);
  // Starts with the bit set, so the clear is a real change and undo has to set the bit again.
  Owner<Word> owner(static_cast<Word>(others | mask));
  Word& word = owner.word;

  theHold.Begin();
  TypeParam::Set(&owner, &word, mask, 0, 1);
  theHold.Accept(L"Clear flag");
  EXPECT_EQ(word, others);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, static_cast<Word>(others | mask));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, others);
}

TYPED_TEST(FlagWidthTest, CancelledHoldPutsTheBitBack) {
  using Word = typename TypeParam::Word;
  const Word mask = static_cast<Word>(TypeParam::kMask);
  Owner<Word> owner(0);
  Word& word = owner.word;

  theHold.Begin();
  TypeParam::Set(&owner, &word, mask, 1, 1);
  // Cancel restores the word at once, without an Undo call.
  theHold.Cancel();
  EXPECT_EQ(word, Word(0));
}

TYPED_TEST(FlagWidthTest, NoRecordWithoutHoldFlagOrOutsideAHold) {
  using Word = typename TypeParam::Word;
  const Word mask = static_cast<Word>(TypeParam::kMask);
  Owner<Word> owner(0);
  Word& word = owner.word;

  // hold 0 inside an active hold: the change stays when the hold is cancelled.
  theHold.Begin();
  TypeParam::Set(&owner, &word, mask, 1, 0);
  theHold.Cancel();
  EXPECT_EQ(word, mask);

  // hold 1 with no hold open: nothing reaches the undo buffer.
  TypeParam::Set(&owner, &word, mask, 0, 1);
  // The word still held the mask from the first half, so this clear changes it even though no
  // record can be kept.
  EXPECT_EQ(word, Word(0));
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_FALSE(theHold.Undo());
  EXPECT_EQ(word, Word(0));
}

TEST_F(HoldTest, TwoBitMaskIsRestoredAsOneTruthValue) {
  Owner<BYTE> owner(0x01); // one of the two mask bits set
  BYTE& word = owner.word;
  theHold.Begin();
  SetFlagBits8(&owner, &word, 0x03, 0, 1);
  theHold.Accept(L"Clear two bits");
  EXPECT_EQ(word, 0x00);

  ASSERT_TRUE(theHold.Undo());
  // The record keeps only whether some mask bit was set, not which one. The word was 0x01, yet
  // undo sets the whole mask and gives 0x03, so an exact undo needs one call for each bit.
  EXPECT_EQ(word, 0x03);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, 0x00);
}

TEST_F(HoldTest, NarrowFormsCutTheMaskToTheirWidth) {
  Owner<BYTE> byteOwner;
  Owner<USHORT> shortOwner;
  BYTE& b = byteOwner.word;
  USHORT& s = shortOwner.word;
  theHold.Begin();
  // 0x104 cut to 8 bits is 0x04, and 0x10002 cut to 16 bits is 0x0002.
  SetFlagBits8(&byteOwner, &b, 0x104, 1, 1);
  SetFlagBits16(&shortOwner, &s, 0x10002, 1, 1);
  theHold.Accept(L"Narrow");
  EXPECT_EQ(b, 0x04);
  EXPECT_EQ(s, 0x0002);
  // One step reverts both words, because both records were made in the same hold.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(b, 0);
  EXPECT_EQ(s, 0);
}

TEST(FlagBits, TestAnswersTheMaskedBits) {
  const BYTE b = 0x06;
  // The answer is the masked value and not 0 or 1: 0x06 has bits 1 and 2 set, so mask 0x04 gives
  // 4.
  EXPECT_EQ(TestFlagBits8(&b, 0x04), 4);
  EXPECT_EQ(TestFlagBits8(&b, 0x01), 0);
  EXPECT_EQ(TestFlagBits8(&b, 0x102), 2);
  const USHORT s = 0x8001;
  // The mask is cut to 0x8000, and the answer stays positive: the top bit of the short is not
  // extended as a sign.
  EXPECT_EQ(TestFlagBits16(&s, 0x18000), 0x8000);
  EXPECT_EQ(TestFlagBits16(&s, 0x0002), 0);
  const DWORD l = 0x80000010u;
  EXPECT_EQ(TestFlagBits32(&l, 0x10), 0x10);
  EXPECT_NE(TestFlagBits32(&l, 0x80000000u), 0);
  // The mask covers bits 8 to 30, while the word has only bits 4 and 31 set.
  EXPECT_EQ(TestFlagBits32(&l, 0x7FFFFF00u), 0);
}

TEST(FlagRestore, SizesAreFixedPerWidth) {
  Owner<BYTE> b;
  Owner<USHORT> s;
  Owner<DWORD> l;
  Owner<std::uint64_t> ll;
  // Each expected size is 16 plus the width of the word: 1, 2, 4 or 8 bytes.
  EXPECT_EQ(CharFlagRestore(&b, &b.word, 1).Size(), 17);
  EXPECT_EQ(ShortFlagRestore(&s, &s.word, 1).Size(), 18);
  EXPECT_EQ(LongFlagRestore(&l, &l.word, 1).Size(), 20);
  EXPECT_EQ(LongLongFlagRestore(&ll, &ll.word, 1).Size(), 24);
}

} // namespace

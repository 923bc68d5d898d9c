#include "FlagBits.h"

#include "FlagRestore.h"
#include "undo/Hold.h"

namespace {

template <class Record, class Word>
void SetBits(Word* word, Word mask, int on, int hold) {
  if (hold && theHold.Holding()) theHold.Put(new Record(word, mask));
  if (on) *word = static_cast<Word>(*word | mask);
  else *word = static_cast<Word>(*word & static_cast<Word>(~mask));
}

} // namespace

int TestFlagBits8(const BYTE* word, DWORD mask) { return *word & static_cast<BYTE>(mask); }

int TestFlagBits16(const USHORT* word, DWORD mask) { return *word & static_cast<USHORT>(mask); }

int TestFlagBits32(const DWORD* word, DWORD mask) { return static_cast<int>(*word & mask); }

void SetFlagBits8(BYTE* word, DWORD mask, int on, int hold) {
  SetBits<CharFlagRestore>(word, static_cast<BYTE>(mask), on, hold);
}

void SetFlagBits16(USHORT* word, DWORD mask, int on, int hold) {
  SetBits<ShortFlagRestore>(word, static_cast<USHORT>(mask), on, hold);
}

void SetFlagBits32(DWORD* word, DWORD mask, int on, int hold) {
  SetBits<LongFlagRestore>(word, mask, on, hold);
}

void SetFlagBits64(std::uint64_t* word, std::uint64_t mask, int on, int hold) {
  SetBits<LongLongFlagRestore>(word, mask, on, hold);
}

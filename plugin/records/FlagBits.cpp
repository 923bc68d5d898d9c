#include "FlagBits.h"

#include "FlagRestore.h"
#include "undo/Hold.h"

namespace {

template <class Record, class Word>
void SetBits(Animatable* owner, Word* word, Word mask, int on, int hold) {
  if (hold && theHold.Holding()) theHold.Put(new Record(owner, word, mask));
  if (on) *word = static_cast<Word>(*word | mask);
  else *word = static_cast<Word>(*word & static_cast<Word>(~mask));
}

} // namespace

void SetFlagBits8(Animatable* owner, BYTE* word, DWORD mask, int on, int hold) {
  SetBits<CharFlagRestore>(owner, word, static_cast<BYTE>(mask), on, hold);
}

void SetFlagBits16(Animatable* owner, USHORT* word, DWORD mask, int on, int hold) {
  SetBits<ShortFlagRestore>(owner, word, static_cast<USHORT>(mask), on, hold);
}

void SetFlagBits32(Animatable* owner, DWORD* word, DWORD mask, int on, int hold) {
  SetBits<LongFlagRestore>(owner, word, mask, on, hold);
}

void SetFlagBits64(Animatable* owner, std::uint64_t* word, std::uint64_t mask, int on, int hold) {
  SetBits<LongLongFlagRestore>(owner, word, mask, on, hold);
}

/*
 * Puts undo records for flag words on the host's hold, one entry point per word width; callers do
 * this before they change the word.
 */
#include "FlagBits.h"

#include "FlagRestore.h"
#include "undo/Hold.h"

namespace {

// Does nothing unless the hold is recording. Narrower callers cut the mask first, so 0x1FF reaches
// a byte record as 0xFF.
template <class Record, class Word> void PutRestore(Animatable* owner, Word* word, Word mask) {
  if (theHold.Holding()) theHold.Put(new Record(owner, word, mask));
}

} // namespace

void HoldFlagBits8(Animatable* owner, BYTE* word, DWORD mask) {
  PutRestore<CharFlagRestore>(owner, word, static_cast<BYTE>(mask));
}

void HoldFlagBits16(Animatable* owner, USHORT* word, DWORD mask) {
  PutRestore<ShortFlagRestore>(owner, word, static_cast<USHORT>(mask));
}

void HoldFlagBits32(Animatable* owner, DWORD* word, DWORD mask) { PutRestore<LongFlagRestore>(owner, word, mask); }

void HoldFlagBits64(Animatable* owner, std::uint64_t* word, std::uint64_t mask) {
  PutRestore<LongLongFlagRestore>(owner, word, mask);
}

// Tests and changes of bits in the records' flag words. Every override bit that
// a user's edit sets goes through SetFlagBits*, so that the change is undoable
// when the caller asks for it and the host's hold is recording.
#pragma once

#include "core/HostTypes.h"

#include <cstdint>

class Animatable;

// The bits of *word that are set in mask, as an int (0 when none is set). The
// 8- and 16-bit forms cut the mask to the word's width first. Inline: the
// records test their flags several times each on every load, reload and
// collect, and the call cost more than the test.
inline int TestFlagBits8(const BYTE* word, DWORD mask) { return *word & static_cast<BYTE>(mask); }
inline int TestFlagBits16(const USHORT* word, DWORD mask) { return *word & static_cast<USHORT>(mask); }
inline int TestFlagBits32(const DWORD* word, DWORD mask) { return static_cast<int>(*word & mask); }

// Puts a flag record of the word's width for *word (a member of owner) on the
// host's hold when it is recording.
void HoldFlagBits8(Animatable* owner, BYTE* word, DWORD mask);
void HoldFlagBits16(Animatable* owner, USHORT* word, DWORD mask);
void HoldFlagBits32(Animatable* owner, DWORD* word, DWORD mask);
void HoldFlagBits64(Animatable* owner, std::uint64_t* word, std::uint64_t mask);

// Sets (on nonzero) or clears (on zero) the mask bits of *word, with no record.
template <class Word> inline void ChangeFlagBits(Word* word, Word mask, int on) {
  *word = on ? static_cast<Word>(*word | mask) : static_cast<Word>(*word & static_cast<Word>(~mask));
}

// Sets (on nonzero) or clears (on zero) every mask bit of *word, a member of
// owner. With hold nonzero and the host's hold recording, a flag record of the
// word's width goes on the hold first (it touches the word only while owner
// lives); otherwise the change is not undoable. The 8- and 16-bit forms cut
// the mask to the word's width. Inline: every record's collect sets a flag
// without hold, and the call cost more than the change.
inline void SetFlagBits8(Animatable* owner, BYTE* word, DWORD mask, int on, int hold) {
  if (hold) HoldFlagBits8(owner, word, mask);
  ChangeFlagBits(word, static_cast<BYTE>(mask), on);
}
inline void SetFlagBits16(Animatable* owner, USHORT* word, DWORD mask, int on, int hold) {
  if (hold) HoldFlagBits16(owner, word, mask);
  ChangeFlagBits(word, static_cast<USHORT>(mask), on);
}
inline void SetFlagBits32(Animatable* owner, DWORD* word, DWORD mask, int on, int hold) {
  if (hold) HoldFlagBits32(owner, word, mask);
  ChangeFlagBits(word, mask, on);
}
inline void SetFlagBits64(Animatable* owner, std::uint64_t* word, std::uint64_t mask, int on, int hold) {
  if (hold) HoldFlagBits64(owner, word, mask);
  ChangeFlagBits(word, mask, on);
}

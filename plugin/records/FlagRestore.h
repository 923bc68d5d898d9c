// Undo records of the flag helpers (FlagBits.h), one class per flag-word width.
// A record keeps one truth value for its whole mask, not the single bits:
// undo and redo set or clear every mask bit together. The word lives in the
// plug-in record whose state it holds, and that record may be freed while the
// undo record is still on the stack (freed outside a hold, say): the owner is
// named by its handle, and undo and redo write the word only while the owner
// is still alive.
#pragma once

#include "core/HostTypes.h"
#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

#include <cstdint>

template <class Word>
class FlagRestore : public RestoreObj {
public:
  // word lies inside owner. Captures the undo state from the word as it is
  // now.
  FlagRestore(Animatable* owner, Word* word, Word mask)
      : owner_(Animatable::GetHandleByAnim(owner)), word_(word), mask_(mask), undoState_((*word & mask) != 0) {}

  // On a user's undo, first keeps the word's current state for the redo.
  void Restore(int isUndo) override {
    Word* word = LiveWord();
    if (!word) return;
    if (isUndo) redoState_ = (*word & mask_) != 0;
    Apply(word, undoState_);
  }
  void Redo() override {
    if (Word* word = LiveWord()) Apply(word, redoState_);
  }

private:
  // The word, or null once its owner is gone.
  Word* LiveWord() const { return Animatable::GetAnimByHandle(owner_) ? word_ : nullptr; }

  void Apply(Word* word, int state) {
    if (state) *word = static_cast<Word>(*word | mask_);
    else *word = static_cast<Word>(*word & static_cast<Word>(~mask_));
  }

  AnimHandle owner_;
  Word* word_;
  Word mask_;
  int undoState_;
  int redoState_ = 0;
};

class CharFlagRestore : public FlagRestore<BYTE> {
public:
  using FlagRestore::FlagRestore;
  int Size() override { return 17; }
};

class ShortFlagRestore : public FlagRestore<USHORT> {
public:
  using FlagRestore::FlagRestore;
  int Size() override { return 18; }
};

class LongFlagRestore : public FlagRestore<DWORD> {
public:
  using FlagRestore::FlagRestore;
  int Size() override { return 20; }
};

class LongLongFlagRestore : public FlagRestore<std::uint64_t> {
public:
  using FlagRestore::FlagRestore;
  int Size() override { return 24; }
};

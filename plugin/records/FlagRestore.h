// Undo records of the flag helpers (FlagBits.h), one class per flag-word width.
// A record keeps one truth value for its whole mask, not the single bits:
// undo and redo set or clear every mask bit together. The record points at the
// live word, which lives in the plug-in record whose state it holds.
#pragma once

#include "core/HostTypes.h"
#include "undo/RestoreObj.h"

#include <cstdint>

template <class Word>
class FlagRestore : public RestoreObj {
public:
  // Captures the undo state from the word as it is now.
  FlagRestore(Word* word, Word mask) : word_(word), mask_(mask), undoState_((*word & mask) != 0) {}

  // On a user's undo, first keeps the word's current state for the redo.
  void Restore(int isUndo) override {
    if (isUndo) redoState_ = (*word_ & mask_) != 0;
    Apply(undoState_);
  }
  void Redo() override { Apply(redoState_); }

private:
  void Apply(int state) {
    if (state) *word_ = static_cast<Word>(*word_ | mask_);
    else *word_ = static_cast<Word>(*word_ & static_cast<Word>(~mask_));
  }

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

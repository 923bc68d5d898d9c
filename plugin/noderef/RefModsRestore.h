// RefModsRestore: the undo record of a RefNode's modifier records. It keeps
// deep copies of the world-space and object-space entries and the deletions
// with both counts as they were before the first change of a hold (and, once
// undone, as they were after), and gives them back on undo and redo. Renames
// and toggle changes are not part of it. Made by RefNode::HoldModRecords, at
// most once per record and hold.
//
// Giving the lists back also gives back the references of their slots: the
// slots move when entries come and go, so the record re-references every
// entry's modifier itself (RefNode::PutModRecords) instead of leaving it to
// per-slot undo records, which would land on moved slots. A modifier that no
// longer exists comes back as an entry without modifier.
#pragma once

#include "noderef/RefModifier.h"
#include "refs/Animatable.h"
#include "undo/RestoreObj.h"

class RefNode;

// One side of the record: the lists and the counts.
struct RefModsRestoreLists {
  RefModifierList ws;
  RefModifierList os;
  Tab<ModDeleted*> deleted;
  int wsCount = 0;
  int osCount = 0;
  // The modifiers' handles, entry by entry (0 for none), so that one gone
  // meanwhile is known.
  Tab<AnimHandle> wsHandles;
  Tab<AnimHandle> osHandles;
};

class RefModsRestore : public RestoreObj {
public:
  // The snapshot of the record's current lists.
  explicit RefModsRestore(RefNode* node);
  ~RefModsRestore() override;
  RefModsRestore(const RefModsRestore&) = delete;
  RefModsRestore& operator=(const RefModsRestore&) = delete;

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 120; }
  // Clears the record's held marker (a cancelled hold's Restore does too).
  void EndHold() override;
  MSTR Description() override { return MSTR(L"Modifier records"); }

private:
  // The record, or null once it is gone.
  RefNode* Node() const;
  static void Take(RefNode* node, RefModsRestoreLists& into);
  static void Free(RefModsRestoreLists& lists);

  AnimHandle node_;
  RefModsRestoreLists undo_;
  RefModsRestoreLists redo_;
  bool hasRedo_ = false;
};

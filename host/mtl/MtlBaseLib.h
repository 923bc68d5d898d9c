// MtlBaseLib: a library of materials and maps, a table that references each
// of its entries. The scene material library (Interface::GetSceneMtls) is one:
// the materials of the scene under their names, which the plug-in's load
// adds merged materials to (renaming them first when a name is taken) and
// re-targets in place on a reload.
//
// The library tells its dependents REFMSG_SUBANIM_STRUCTURE_CHANGED after
// every change of its entries (also when undo or redo changes them); a call
// that changes nothing tells nothing. Dependents may change the library again
// from their handler. Messages of the entries themselves stop at the library:
// a material's change is no change of the library.
//
// Entries are real references: the library keeps its materials alive, and a
// material it lets go is deleted when nothing else references it. Every
// change is undoable while the hold is on.
#pragma once

#include "MtlBase.h"
#include "core/FlatTable.h"

#include <vector>

constexpr Class_ID MTL_BASE_LIB_CLASS_ID{0x48535603, 0x00000001};

class MtlBaseLib : public ReferenceTarget {
public:
  MtlBaseLib() = default;
  ~MtlBaseLib() override;

  Class_ID ClassID() override { return MTL_BASE_LIB_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // The scene owns its library: it stays when its last dependent goes.
  BOOL CanAutoDelete() override { return FALSE; }

  // Entries may be null (an entry whose material was deleted).
  int Count() const { return static_cast<int>(entries_.size()); }
  // Null for an index outside the table.
  MtlBase* operator[](int i) const;
  // Position of mtl, or -1. Whether mtl is there at all is a lookup: only a
  // material that is there costs a search for its position.
  int FindMtl(MtlBase* mtl) const;
  // Position of the first entry named name (exact, case-sensitive), or -1.
  int FindMtlByName(const MSTR& name) const;

  // Appends mtl unless it is there already; answers its position (-1 for
  // null).
  int Add(MtlBase* mtl);
  // As Add, but a material whose name another entry has is renamed first
  // (undoable, as every SetName): its trailing digits give way to the lowest
  // number of at least three digits that no entry has ("Brick" and
  // "Brick001" taken: "Brick002"). The merge adds merged materials so.
  int AddUnderFreeName(MtlBase* mtl);
  // Removes every entry that is mtl; answers whether there was one.
  BOOL Remove(MtlBase* mtl);
  // Puts mtl at position i in place of what is there (null empties it).
  // Answers FALSE for an index outside the table.
  BOOL SetEntry(int i, MtlBase* mtl);
  // Keeps the first n entries (n clamped to 0..Count()), letting the others
  // go.
  void SetCount(int n);
  void DeleteAll() { SetCount(0); }

  int NumRefs() override { return Count(); }
  RefTargetHandle GetReference(int i) override { return (*this)[i]; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

private:
  friend class MtlLibSlotRestore;

  // An empty slot at position i (undoable), or the slot at i taken out.
  void InsertSlot(int i);
  void EraseSlot(int i);
  void TellDependents();
  bool Holds(MtlBase* mtl) const { return mtl && occurrences_.Find(mtl); }
  // Keeps occurrences_ in step when an entry changes from before to after.
  void Track(MtlBase* before, MtlBase* after);

  std::vector<MtlBase*> entries_;
  // How many entries hold each material (null entries not counted), in one
  // array: a merge adds and a reload takes out thousands of entries.
  FlatTable<MtlBase*, int> occurrences_;
};

// The modifier lists of a RefNode: the entries' slots, the list operations
// the monitoring and the re-apply build on, and the undo snapshot.
#include "noderef/RefNode.h"

#include "noderef/RefModifierStack.h"
#include "noderef/RefModsRestore.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "undo/Hold.h"

#include <vector>

namespace {

} // namespace

// Reference changes run with the hold suspended; undo of the lists goes through the snapshot from
// HoldModRecords, which PutModRecords puts back whole.
void RefNode::SetModSlot(bool worldSpace, int pos, ReferenceTarget* target) {
  HoldSuspend quiet;
  ReplaceReference(ModSlot(worldSpace, pos), target);
}

// An outside position is clamped, not refused: in a list of three, -1 inserts at 0 and 7 appends
// at 3. The entry joins the list before its slot is set, because the slot is addressed by list
// position.
void RefNode::InsertRefModifier(bool worldSpace, int pos, ReferenceTarget* mod, int index, BYTE state,
                                const MCHAR* name) {
  RefModifierList& list = ModList(worldSpace);
  if (pos < 0) pos = 0;
  if (pos > list.Count()) pos = list.Count();
  RefModifier* entry = CreateRefModifier(mod, index, state, name);
  list.Insert(pos, 1, &entry);
  if (entry) SetModSlot(worldSpace, pos, mod);
}

void RefNode::AddWSRefModifier(ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  InsertRefModifier(true, wsRefMods_.Count(), mod, index, state, name);
}

void RefNode::AddOSRefModifier(ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  InsertRefModifier(false, osRefMods_.Count(), mod, index, state, name);
}

void RefNode::InsertWSRefModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  InsertRefModifier(true, pos, mod, index, state, name);
}

void RefNode::InsertOSRefModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  InsertRefModifier(false, pos, mod, index, state, name);
}

// Separators go into the object-space list only and take a place there, but no reference is set
// for them.
void RefNode::InsertSeparator(int pos) {
  RefModifier* separator = CreateSeparatorRefModifier();
  if (pos < 0) pos = 0;
  if (pos > osRefMods_.Count()) pos = osRefMods_.Count();
  osRefMods_.Insert(pos, 1, &separator);
}

// A position outside the list becomes an insert with the same clamping, so replacing at 5 in a
// list of three appends.
void RefNode::ReplaceRefModifier(bool worldSpace, int pos, ReferenceTarget* mod, int index, BYTE state,
                                 const MCHAR* name) {
  RefModifierList& list = ModList(worldSpace);
  if (pos < 0 || pos >= list.Count()) {
    InsertRefModifier(worldSpace, pos, mod, index, state, name);
    return;
  }
  // The slot keeps its place: the old entry's reference goes, the new entry
  // takes the slot.
  if (list[pos] && list[pos]->mod) SetModSlot(worldSpace, pos, nullptr);
  // Freed only after its reference is dropped, since the slot is reached through the entry at this
  // position.
  delete list[pos];
  list[pos] = CreateRefModifier(mod, index, state, name);
  if (list[pos]) SetModSlot(worldSpace, pos, mod);
}

void RefNode::ReplaceWSModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  ReplaceRefModifier(true, pos, mod, index, state, name);
}

void RefNode::ReplaceOSModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name) {
  ReplaceRefModifier(false, pos, mod, index, state, name);
}

// The position must lie within the list; a null entry there is left alone.
void RefNode::SetWSModifierReference(int pos, ReferenceTarget* target) {
  if (wsRefMods_[pos]) SetModSlot(true, pos, target);
}

void RefNode::SetOSModifierReference(int pos, ReferenceTarget* target) {
  if (osRefMods_[pos]) SetModSlot(false, pos, target);
}

// The order matters: the reference is released while the entry still stands at its position, then
// the place is removed, and the entry is freed last.
void RefNode::RemoveRefModifier(bool worldSpace, int pos) {
  RefModifierList& list = ModList(worldSpace);
  RefModifier* entry = list[pos];
  if (entry && entry->mod) SetModSlot(worldSpace, pos, nullptr);
  list.Delete(pos, 1);
  delete entry;
}

void RefNode::ClearRefModifiers(bool worldSpace) {
  RefModifierList& list = ModList(worldSpace);
  // Runs from the end, so a removal never shifts an entry that is still to be visited.
  for (int i = list.Count() - 1; i >= 0; --i) RemoveRefModifier(worldSpace, i);
}

void RefNode::FreeModChanges() {
  if (!rareLists_) return;
  FreeModRecords(rareLists_->deletedMods);
  FreeModRecords(rareLists_->renamedMods);
  FreeModRecords(rareLists_->toggledMods);
}

void RefNode::FreeModifierRecords() {
  FreeRefModifiers(wsRefMods_);
  FreeRefModifiers(osRefMods_);
  FreeModChanges();
}

// An entry holds either a derived object carrying the modifier or the modifier itself. The carrier
// supplies both its first modifier and that one's context; otherwise the context is the entry's
// own. It may be null even when the result is true.
bool RefNode::GetModifierAndContext(RefModifier* entry, Modifier*& mod, ModContext*& mc) {
  mod = nullptr;
  mc = nullptr;
  if (!entry || !entry->mod) return false;
  if (IDerivedObject* carrier = AsDerivedObject(entry->mod)) {
    if (carrier->NumModifiers() < 1) return false;
    mod = carrier->GetModifier(0);
    mc = carrier->GetModContext(0);
    return mod != nullptr;
  }
  const SClass_ID sc = entry->mod->SuperClassID();
  if (sc != OSM_CLASS_ID && sc != WSM_CLASS_ID) return false;
  mod = static_cast<Modifier*>(entry->mod->GetInterface(I_MODIFIER));
  mc = entry->modContext;
  return mod != nullptr;
}

// The modifier's super class picks the one list searched. The result is 0 both for null and for a
// modifier no entry points to directly.
int RefNode::GetModifierState(Modifier* mod) {
  if (!mod) return 0;
  const RefModifierList& list = mod->SuperClassID() == WSM_CLASS_ID ? wsRefMods_ : osRefMods_;
  for (RefModifier* entry : list)
    if (entry && entry->mod == mod) return entry->state;
  return 0;
}

// Must be called before the lists change. While the flag is set further calls add nothing, so the
// first snapshot, with the oldest state, is the one kept.
void RefNode::HoldModRecords() {
  if (!theHold.Holding() || TestAFlag(kModsHeldFlag)) return;
  theHold.Put(new RefModsRestore(this));
  SetAFlag(kModsHeldFlag);
}

// Replaces the current lists with copies of a snapshot. For example, going from A and B back to A
// alone: both are locked, the lists are cleared, A is referenced again, and B goes at the unlock
// if nothing else refers to it.
void RefNode::PutModRecords(const RefModsRestoreLists& lists) {
  // The modifiers the current entries hold must survive until the new
  // entries hold them again: a carrier only this record holds would go.
  std::vector<AnimHandle> locked;
  for (const RefModifierList* list : {&wsRefMods_, &osRefMods_})
    for (RefModifier* entry : *list)
      if (entry && entry->mod && !entry->mod->TestAFlag(A_LOCK_TARGET)) {
        // Only targets not already locked are marked and remembered, so a lock set elsewhere is
        // still there afterwards.
        entry->mod->SetAFlag(A_LOCK_TARGET);
        locked.push_back(Animatable::GetHandleByAnim(entry->mod));
      }
  ClearRefModifiers(true);
  ClearRefModifiers(false);
  if (rareLists_) FreeModRecords(rareLists_->deletedMods);
  wsRefMods_ = CopyRefModifiers(lists.ws);
  osRefMods_ = CopyRefModifiers(lists.os);
  if (rareLists_ || lists.deleted.Count() > 0) RareListsToChange().deletedMods = CopyModRecords(lists.deleted);
  wsModCount_ = lists.wsCount;
  osModCount_ = lists.osCount;
  // The copies carry the pointers, not the references: reference each
  // modifier that still exists, and leave the others empty.
  auto relink = [this](bool worldSpace, const Tab<AnimHandle>& handles) {
    RefModifierList& list = ModList(worldSpace);
    for (int i = 0; i < list.Count(); ++i) {
      if (!list[i]) continue;
      ReferenceTarget* mod = list[i]->mod;
      // Emptied before the slot is set: the copied pointer is not a reference this record holds,
      // and must not be released as one.
      list[i]->mod = nullptr;
      const AnimHandle handle = i < handles.Count() ? handles[i] : 0;
      auto* live = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
      // The handle must still lead to the very object the pointer names; the pointer alone could
      // be stale, so it is only compared, not followed.
      if (mod && live == mod && !live->TestAFlag(A_IS_DELETED)) SetModSlot(worldSpace, i, live);
    }
  };
  relink(true, lists.wsHandles);
  relink(false, lists.osHandles);
  // Unlocking waits until both lists are linked again. Targets are found by handle because one may
  // be gone by now, and MaybeAutoDelete then removes those left without dependents.
  for (AnimHandle handle : locked) {
    auto* target = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
    if (!target) continue;
    target->ClearAFlag(A_LOCK_TARGET);
    target->MaybeAutoDelete();
  }
}

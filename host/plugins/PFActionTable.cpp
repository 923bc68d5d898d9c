/*
 * Edits two parallel tabs of a parameter block, the action nodes and their on/off states, so that
 * one index means the same action in both. The block is fetched through block_ at each call;
 * without one, reads give 0, null or false and edits do nothing. Insertion and removal send their
 * message last, when both tabs agree again.
 */
#include "PFActionTable.h"

#include "params/IParamBlock2.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"
#include "undo/Hold.h"

PFActionTable::PFActionTable(ReferenceTarget* owner, IParamBlock2* (*block)(ReferenceTarget* owner))
    : owner_(owner), block_(block) {}

int PFActionTable::NumActions() {
  IParamBlock2* pb = block_(owner_);
  return pb ? pb->Count(kActions) : 0;
}

INode* PFActionTable::GetAction(int index) {
  if (index < 0 || index >= NumActions()) return nullptr;
  return block_(owner_)->GetINode(kActions, 0, index);
}

bool PFActionTable::AppendAction(INode* action) { return InsertAction(action, NumActions()); }

// With actions A and B, inserting X at 0 gives n = 2: both tabs grow to 3, B moves to 2, A to 1,
// and X lands at 0. An index of 9 would be clamped to 2, which appends.
bool PFActionTable::InsertAction(INode* action, int index) {
  IParamBlock2* pb = block_(owner_);
  if (!pb || !IsAction(action)) return false;
  const int n = pb->Count(kActions);
  if (index < 0) index = 0;
  if (index > n) index = n;
  pb->SetCount(kActions, n + 1);
  pb->SetCount(kActive, n + 1);
  // Entries after the new one move down by one, the last first.
  for (int i = n; i > index; --i) {
    pb->SetValue(kActions, 0, static_cast<ReferenceTarget*>(pb->GetINode(kActions, 0, i - 1)), i);
    pb->SetValue(kActive, 0, pb->GetInt(kActive, 0, i - 1), i);
  }
  pb->SetValue(kActions, 0, static_cast<ReferenceTarget*>(action), index);
  pb->SetValue(kActive, 0, 1, index);
  Tell(PFMSG_ACTIONS_CHANGED);
  return true;
}

bool PFActionTable::RemoveAction(int index) {
  IParamBlock2* pb = block_(owner_);
  if (!pb || index < 0 || index >= pb->Count(kActions)) return false;
  pb->Delete(kActions, index, 1);
  // The activity tab is checked on its own, since a shorter one may have no entry here to delete.
  if (index < pb->Count(kActive)) pb->Delete(kActive, index, 1);
  Tell(PFMSG_ACTIONS_CHANGED);
  return true;
}

bool PFActionTable::IsActionActive(int index) {
  IParamBlock2* pb = block_(owner_);
  if (!pb || index < 0 || index >= pb->Count(kActive)) return false;
  return pb->GetInt(kActive, 0, index) != 0;
}

// The message goes out even when the state was already the one asked for.
bool PFActionTable::ActivateAction(int index, bool active) {
  IParamBlock2* pb = block_(owner_);
  if (!pb || index < 0 || index >= pb->Count(kActive)) return false;
  pb->SetValue(kActive, 0, active ? 1 : 0, index);
  Tell(PFMSG_ACTION_ACTIVATED);
  return true;
}

bool PFActionTable::IsDisplayOn() {
  IParamBlock2* pb = block_(owner_);
  return pb && pb->GetInt(kDisplay) != 0;
}

void PFActionTable::DisplayOn() {
  if (IParamBlock2* pb = block_(owner_)) pb->SetValue(kDisplay, 0, 1);
}

void PFActionTable::DisplayOff() {
  if (IParamBlock2* pb = block_(owner_)) pb->SetValue(kDisplay, 0, 0);
}

void PFActionTable::TakeCopiedActions(RemapDir& remap) {
  IParamBlock2* pb = block_(owner_);
  if (!pb) return;
  HoldSuspend suspend;
  for (int i = 0; i < pb->Count(kActions); ++i) {
    INode* action = pb->GetINode(kActions, 0, i);
    ReferenceTarget* copy = action ? remap.FindMapping(action) : nullptr;
    // An action without a mapping keeps its node and an empty position stays empty, so no index
    // shifts against the activity tab.
    if (copy && copy != action) pb->SetValue(kActions, 0, copy, i);
  }
}

void PFActionTable::Tell(RefMessage message) {
  owner_->NotifyDependents(FOREVER, PART_ALL, message, 0, TRUE);
}

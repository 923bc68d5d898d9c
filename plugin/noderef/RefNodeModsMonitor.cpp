// How a RefNode's modifier records follow the merged node's live stacks: the
// first build, switch changes and renames of the file's modifiers, modifiers
// added, deleted or replaced, whole-stack and replaced-stack mode, the
// "Mods" and "BO" records of the stack, and the carriers that keep local
// modifiers with their local data while the node is away.
#include "noderef/RefNode.h"

#include "entry/Resources.h"
#include "noderef/RefModifierStack.h"
#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "objects/Modifier.h"
#include "records/KindClassifier.h"
#include "records/RefAnim.h"
#include "records/RefSubAnim.h"
#include "scene/INode.h"
#include "util/AnimNames.h"
#include "util/SceneQueries.h"
#include "util/StepLabels.h"

namespace {

// The name of an entry's modifier as the stack shows it now (the entry's
// recorded name when it stands for no modifier).
MSTR ShownName(RefModifier* entry) {
  Modifier* mod = entry ? StandInModifier(entry->mod) : nullptr;
  return mod ? GetModifierName(mod) : (entry ? entry->name : MSTR());
}

// The modifier an entry references itself (a carrier is no modifier here).
Modifier* DirectModifier(RefModifier* entry) {
  if (!entry || !entry->mod) return nullptr;
  // Null also comes back for the single whole-stack entry, whose slot holds the node's object. The
  // toggle and rename recorders and the parking code therefore pass over both that entry and a
  // parked one.
  const SClass_ID sc = entry->mod->SuperClassID();
  if (sc != OSM_CLASS_ID && sc != WSM_CLASS_ID) return nullptr;
  return static_cast<Modifier*>(entry->mod->GetInterface(I_MODIFIER));
}

PathNames ModsPath(const MSTR& name) { return PathNames{WStr(GetString(IDS_PATH_MODS)), WStr(name)}; }

} // namespace

// ---------------------------------------------------------------------------
// The first build.

void RefNode::MonitorModifiers() {
  INode* node = GetNode();
  if (!node) return;
  try {
    Object* top = node->GetObjectRef();
    // The world-space level is asked for once, for the list and the merge
    // with a record that shares the stack.
    IDerivedObject* ws = node->GetWSMDerivedObject();
    // An index counts from the bottom of the whole stack, whose size is
    // known once the levels are walked: the entries are numbered from the
    // top as they are made and turned round after, so that the chain is
    // walked once.
    const int wsBefore = wsRefMods_.Count();
    const int osBefore = osRefMods_.Count();
    int k = 0;
    wsModCount_ = 0;
    if (ws) {
      wsModCount_ = ws->NumModifiers();
      for (int j = 0; j < wsModCount_; ++j, ++k) AddWSRefModifier(ws->GetModifier(j), k, ModStateSource, nullptr);
    }
    // The levels are followed down the chain as they are listed: every
    // merged node's record comes through here, and a list of them cost a
    // block per record.
    osModCount_ = 0;
    // Each level below the first is preceded by a separator, even when it has no modifiers. A
    // level with A and B over a level with C gives the list A, B, separator, C. The walk ends at
    // the first object that is not a derived one, the base object.
    for (IDerivedObject* level = AsDerivedObject(top); level;) {
      const int count = level->NumModifiers();
      osModCount_ += count;
      for (int j = 0; j < count; ++j, ++k) AddOSRefModifier(level->GetModifier(j), k, ModStateSource, nullptr);
      level = AsDerivedObject(level->GetObjRef());
      if (level) InsertSeparator(osRefMods_.Count());
    }
    // With one world-space and two object-space modifiers, k hands out 0, 1, 2 from the top and
    // total is 3, so the indices become 2, 1, 0 and the lowest modifier has 0. Entries that were
    // in the lists before this call keep their index, and separators have none to turn.
    const int total = k;
    for (int i = wsBefore; i < wsRefMods_.Count(); ++i)
      if (RefModifier* entry = wsRefMods_[i]) entry->index = total - 1 - entry->index;
    for (int i = osBefore; i < osRefMods_.Count(); ++i)
      if (RefModifier* entry = osRefMods_[i]; entry && !entry->IsSeparator()) entry->index = total - 1 - entry->index;
    if (MergeInstanceModRecords(top, ws) >= 0) SetOverrideOnce(ModsModified, TRUE);
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Error Monitoring Modifiers in RefNode"), StepNone, &e);
  } catch (...) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Unknown Error Monitoring Modifiers in RefNode"), StepNone, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Switches and renames of the file's modifiers.

void RefNode::RecordModToggles(bool worldSpace, int i) {
  RefModifier* entry = ModList(worldSpace)[i];
  Modifier* mod = DirectModifier(entry);
  // A local modifier needs no change record: it is put back whole by PutLocalModifier, while these
  // records are looked up by the name and index a modifier had in the file.
  if (!mod || entry->state == ModStateLocal) return;
  const BYTE bits = GetModifierToggles(mod);
  if (bits == entry->toggles) return;
  ModChangedToggles* record = nullptr;
  for (ModChangedToggles* t : RareLists().toggledMods)
    if (t && t->name == entry->name && t->index == entry->index) record = t;
  if (!record) {
    SetOverrideOnce(ModsModified, FALSE);
    record = new ModChangedToggles;
    record->name = entry->name;
    record->index = entry->index;
    RareListsToChange().toggledMods.Append(record);
  }
  // The record holds the resulting bits, not the difference, so a second switch change overwrites
  // the first. The copy in the entry lets the next call return early when nothing has changed.
  record->toggles = bits;
  entry->toggles = bits;
}

// Keeps entry->name as the file's name, the key of the record, and stores the shown name in
// newName. If Bend becomes A and then B, there is one record with name Bend and newName B, and the
// second call moves the path records from A to B.
void RefNode::RecordModRename(bool worldSpace, int i) {
  RefModifier* entry = ModList(worldSpace)[i];
  Modifier* mod = DirectModifier(entry);
  if (!mod || entry->state == ModStateLocal) return;
  const MSTR newName = GetModifierName(mod);
  ModChangedName* record = nullptr;
  for (ModChangedName* r : RareLists().renamedMods)
    if (r && r->name == entry->name && r->index == entry->index) record = r;
  // A name back at the file's name still updates a recorded rename: the
  // re-apply must not put the earlier local name back.
  if (newName == entry->name && !record) return;
  if (!record) {
    SetOverrideOnce(ModsModified, FALSE);
    record = new ModChangedName;
    record->name = entry->name;
    record->index = entry->index;
    // Starting from the file's name makes the first rename look for path records that still carry
    // that name. Left empty, it would match none of them.
    record->newName = entry->name;
    RareListsToChange().renamedMods.Append(record);
  }
  const MSTR shown = record->newName;
  record->newName = newName;
  if (shown == newName) return;
  // The "Mods" records of the modifier follow its name.
  const int position = ModPosition(worldSpace, i);
  for (RefAnim* anim : GetRefAnims()) {
    if (!anim) continue;
    const PathNumbers numbers = anim->GetPathByNumber();
    PathNames names = anim->GetPath();
    if (numbers.Count() < 2 || names.Count() < 2 || numbers[0] != kModsPathNumber || numbers[1] != position) continue;
    if (!(MSTR(names[1].data()) == shown)) continue;
    names[1] = WStr(newName);
    anim->SetPath(names);
  }
}

// Gives the 1-based position from the bottom of the whole stack, the number used in "Mods" paths.
// With one world-space and three object-space modifiers, the world-space one is 4, the top
// object-space one 3 and the lowest 1. Entries without a modifier are not counted, and the totals
// are the recorded counts, so these must agree with the lists.
int RefNode::ModPosition(bool worldSpace, int i) {
  int above = 0;
  const int wsEnd = worldSpace ? i : wsRefMods_.Count();
  for (int j = 0; j < wsEnd; ++j)
    if (wsRefMods_[j] && wsRefMods_[j]->mod) ++above;
  if (!worldSpace)
    for (int j = 0; j < i; ++j)
      if (osRefMods_[j] && osRefMods_[j]->mod) ++above;
  return wsModCount_ + osModCount_ - above;
}

// ---------------------------------------------------------------------------
// Stack changes.

void RefNode::OnModifierStackChanged() {
  HoldModRecords();
  const int wsBefore = wsModCount_;
  const int osBefore = osModCount_;
  // World space goes first. It computes its positions with the old object-space count and then
  // updates wsModCount_, which CompareModStacks adds to its own positions. In the other order the
  // two would number the records from mismatched totals.
  RemonitorAfterStackChange();
  if (TestOverrideFlag(ModsFullStack)) RemonitorModifiers();
  else if (!TestOverrideFlag(ModsReplaced)) CompareModStacks();
  if (wsModCount_ == wsBefore && osModCount_ == osBefore) Refresh();
  else RebuildSubAnimTree();
}

// Walks the recorded list and the live levels in step to the first difference, then lets the
// change in count say what happened: one more is an insertion, one less a deletion, the same a
// replacement, and anything else turns to whole-stack mode. With A, B, C recorded and A, X, B, C
// live, the difference is at 1 and four is three plus one, so X is inserted at 1.
void RefNode::CompareModStacks() {
  INode* node = GetNode();
  if (!node) return;
  const DerivedLevels levels = ObjectSpaceLevels(node);
  const int numLevels = levels.Count();
  int level = numLevels > 0 ? 0 : -1;
  int j = 0;
  int matched = 0;
  int live = level >= 0 ? levels[0]->NumModifiers() : 0;
  int mismatch = -1;
  int mismatchLevel = level;
  int k = 0;
  int dangling = -1;
  bool newSeparator = false;
  auto countOf = [&](int l) { return l >= 0 ? levels[l]->NumModifiers() : 0; };
  for (int p = 0; p < osRefMods_.Count() && mismatch < 0; ++p) {
    RefModifier* entry = osRefMods_[p];
    if (!entry) continue;
    if (entry->IsSeparator()) {
      // Modifiers left in the level when the list reaches its separator mean something was added
      // at the level's bottom. Taking the separator's own place as the mismatch puts the new entry
      // just above it, still inside this level.
      if (level >= 0 && j < countOf(level)) {
        mismatch = p;
        k = j;
      } else if (level + 1 < numLevels) {
        ++level;
        j = 0;
        live += countOf(level);
      } else {
        // No live level is left for this separator. The walk goes on, since the entries after it
        // decide whether there is a change to record, and the deletion branch removes it.
        dangling = p;
      }
      continue;
    }
    if (!entry->mod) continue;
    Modifier* mod = StandInModifier(entry->mod);
    if (level >= 0 && mod && j < countOf(level) && levels[level]->GetModifier(j) == mod) {
      ++j;
      ++matched;
    } else {
      mismatch = p;
      k = j;
    }
  }
  mismatchLevel = level;
  if (mismatch < 0 && level >= 0 && j < countOf(level) && live > osModCount_) {
    mismatch = osRefMods_.Count();
    k = j;
  }
  // The walk has counted levels only as far as it got, so the rest are added here even when a
  // mismatch is already known: the branches below compare the full live count with the recorded
  // one. If the list simply ran out, the first further level with modifiers holds the addition and
  // needs a separator.
  for (int l = level + 1; l < numLevels; ++l) {
    live += countOf(l);
    if (mismatch < 0 && countOf(l) > 0 && live > osModCount_) {
      mismatch = osRefMods_.Count();
      mismatchLevel = l;
      k = 0;
      newSeparator = true;
    }
  }
  Tab<RefAnim*> newRecords;
  if (mismatch < 0) {
    osModCount_ = live;
    return;
  }
  SetOverrideOnce(ModsModified, TRUE);
  const int m = mismatch;
  if (live == osModCount_ + 1) {
    Modifier* added = mismatchLevel >= 0 ? levels[mismatchLevel]->GetModifier(k) : nullptr;
    InsertOSRefModifier(m, added, 0, ModStateLocal, nullptr);
    // Inserting at the same place pushes the new entry down by one, so the separator ends up above
    // it: A, B, C becomes A, B, separator, C.
    if (newSeparator || dangling > 0) InsertSeparator(m);
    if (added && IsTrackedModifierClass(added))
      if (RefAnim* record = GetModRefAnim(added, osModCount_ - matched + 1)) newRecords.Append(record);
    // Entries above the insertion move up by one, starting from the top. Going upward instead, a
    // record moved from 2 to 3 could be matched again as the record of a modifier with the same
    // name at 3.
    int position = wsModCount_ + osModCount_;
    for (RefModifier* entry : wsRefMods_)
      if (RenumberModRefAnim(entry, position, +1)) --position;
    for (int p = 0; p < m; ++p)
      if (RenumberModRefAnim(osRefMods_[p], position, +1)) --position;
  } else if (live == osModCount_ - 1) {
    RefModifier* entry = osRefMods_[m];
    if (entry->state == ModStateSource) RareListsToChange().deletedMods.Append(new ModDeleted{entry->name, entry->index, 0, 0});
    // The shown name is read before the entry goes, because the records to delete are found by it.
    // With A, B, C recorded and B deleted, one entry matched, so the position is 3 - 1 = 2.
    const MSTR name = ShownName(entry);
    RemoveRefModifier(false, m);
    DeleteRefAnimsUnderPath(ModsPath(name), PathNumbers{kModsPathNumber, osModCount_ - matched}, nullptr);
    // The modifiers above the gap move down by one, so this pass runs from the gap upward, the
    // reverse of the insertion: A's records go from 3 to 2, and a position is vacated before the
    // next record moves into it.
    int position = osModCount_ - matched + 1;
    for (int p = m - 1; p >= 0; --p)
      if (RenumberModRefAnim(osRefMods_[p], position, -1)) ++position;
    for (int p = wsRefMods_.Count() - 1; p >= 0; --p)
      if (RenumberModRefAnim(wsRefMods_[p], position, -1)) ++position;
    // Removing entry m has already shifted whatever lay after it, hence the correction by one.
    if (dangling >= 0) RemoveRefModifier(false, dangling > m ? dangling - 1 : dangling);
    baseObjectMayChange_ = TRUE;
  } else if (live == osModCount_) {
    Modifier* replacement =
        mismatchLevel >= 0 ? levels[mismatchLevel]->GetModifier(k) : nullptr;
    if (!replacement || m >= osRefMods_.Count()) return;
    RefModifier* entry = osRefMods_[m];
    // To the records, replacing a file modifier is a deletion plus a local addition in the same
    // place. The re-apply then removes the file's modifier again. The count is unchanged, so no
    // other record is renumbered.
    if (entry->state == ModStateSource) RareListsToChange().deletedMods.Append(new ModDeleted{entry->name, entry->index, 0, 0});
    const MSTR name = ShownName(entry);
    entry->state = ModStateLocal;
    SetOSModifierReference(m, replacement);
    DeleteRefAnimsUnderPath(ModsPath(name), PathNumbers{kModsPathNumber, osModCount_ - matched}, nullptr);
  } else {
    MarkModsFullStack();
  }
  CallClothHooks(newRecords);
  osModCount_ = live;
}

// The world-space counterpart of CompareModStacks, with a single level and so no separators.
// Positions include the object-space modifiers underneath: with three of those and one world-space
// modifier, a new one on top gets 1 + 1 + 3 - 0 = 5. Only world-space entries above the change are
// renumbered, as object-space ones lie below it.
void RefNode::RemonitorAfterStackChange() {
  INode* node = GetNode();
  if (!node) return;
  IDerivedObject* ws = node->GetWSMDerivedObject();
  const int live = ws ? ws->NumModifiers() : 0;
  int j = 0;
  int matched = 0;
  int mismatch = -1;
  for (int p = 0; p < wsRefMods_.Count() && mismatch < 0; ++p) {
    RefModifier* entry = wsRefMods_[p];
    if (!entry || !entry->mod) continue;
    Modifier* mod = StandInModifier(entry->mod);
    if (mod && j < live && ws->GetModifier(j) == mod) {
      ++j;
      ++matched;
    } else {
      mismatch = p;
    }
  }
  if (mismatch < 0 && j < live) mismatch = wsRefMods_.Count();
  if (mismatch < 0) {
    wsModCount_ = live;
    return;
  }
  SetOverrideOnce(ModsModified, TRUE);
  const int m = mismatch;
  Tab<RefAnim*> newRecords;
  if (live == wsModCount_ + 1) {
    Modifier* added = ws->GetModifier(j);
    InsertWSRefModifier(m, added, 0, ModStateLocal, nullptr);
    if (added && IsTrackedModifierClass(added))
      if (RefAnim* record = GetModRefAnim(added, wsModCount_ + 1 + osModCount_ - matched)) newRecords.Append(record);
    int position = wsModCount_ + osModCount_;
    for (int p = 0; p < m; ++p)
      if (RenumberModRefAnim(wsRefMods_[p], position, +1)) --position;
  } else if (live == wsModCount_ - 1 && m < wsRefMods_.Count()) {
    RefModifier* entry = wsRefMods_[m];
    if (entry->state == ModStateSource) RareListsToChange().deletedMods.Append(new ModDeleted{entry->name, entry->index, 0, 0});
    const MSTR name = ShownName(entry);
    RemoveRefModifier(true, m);
    DeleteRefAnimsUnderPath(ModsPath(name), PathNumbers{kModsPathNumber, osModCount_ - matched + wsModCount_},
                            nullptr);
    int position = wsModCount_ + 1 + osModCount_ - matched;
    for (int p = m - 1; p >= 0; --p)
      if (RenumberModRefAnim(wsRefMods_[p], position, -1)) ++position;
    baseObjectMayChange_ = TRUE;
  } else if (live == wsModCount_ && m < wsRefMods_.Count()) {
    Modifier* replacement = ws ? ws->GetModifier(j) : nullptr;
    if (!replacement) return;
    RefModifier* entry = wsRefMods_[m];
    if (entry->state == ModStateSource) RareListsToChange().deletedMods.Append(new ModDeleted{entry->name, entry->index, 0, 0});
    const MSTR name = ShownName(entry);
    entry->state = ModStateLocal;
    SetWSModifierReference(m, replacement);
    DeleteRefAnimsUnderPath(ModsPath(name), PathNumbers{kModsPathNumber, osModCount_ - matched + wsModCount_},
                            nullptr);
  } else {
    // A change the list cannot follow one by one: every live modifier
    // becomes a local addition.
    int position = osModCount_ + 1;
    for (int p = wsRefMods_.Count() - 1; p >= 0; --p) {
      RefModifier* entry = wsRefMods_[p];
      if (!entry || !entry->mod) continue;
      DeleteRefAnimsUnderPath(ModsPath(ShownName(entry)), PathNumbers{kModsPathNumber, position++}, nullptr);
    }
    // The deletion records copy name and index from the entries, so they must be made before the
    // list is cleared.
    for (RefModifier* entry : wsRefMods_)
      if (entry && entry->mod && entry->state == ModStateSource)
        RareListsToChange().deletedMods.Append(new ModDeleted{entry->name, entry->index, 0, 0});
    ClearRefModifiers(true);
    for (int i = 0; i < live; ++i) AddWSRefModifier(ws->GetModifier(i), 0, ModStateLocal, nullptr);
  }
  CallClothHooks(newRecords);
  wsModCount_ = live;
}

// A stricter comparison than CompareModStacks: it mends separators that do not fit the levels, but
// a modifier that differs from its entry sends the record to whole-stack mode instead of being
// recorded by itself.
void RefNode::CompareOSModifiers() {
  INode* node = GetNode();
  if (!node) return;
  if (TestOverrideFlag(ModsFullStack)) {
    RemonitorModifiers();
    return;
  }
  if (TestOverrideFlag(ModsReplaced)) return;
  const DerivedLevels levels = ObjectSpaceLevels(node);
  const int numLevels = levels.Count();
  int level = numLevels > 0 ? 0 : -1;
  int j = 0;
  bool changed = false;
  auto countOf = [&](int l) { return l >= 0 ? levels[l]->NumModifiers() : 0; };
  for (int p = 0; p < osRefMods_.Count() && !changed;) {
    RefModifier* entry = osRefMods_[p];
    if (!entry) {
      ++p;
      continue;
    }
    if (entry->IsSeparator()) {
      if (level >= 0 && j == countOf(level) && level + 1 < numLevels) {
        ++level;
        j = 0;
        ++p;
      } else if (level >= 0 && j > 0 && j < countOf(level)) {
        changed = true;
      } else {
        // The next entry slides into this place, so p stays where it is. Each pass of the loop
        // either advances p, removes an entry or ends the loop by setting changed.
        RemoveRefModifier(false, p);
        SetOverrideOnce(ModsModified, TRUE);
      }
      continue;
    }
    if (!entry->mod) {
      ++p;
      continue;
    }
    if (level < 0 || j >= countOf(level) || levels[level]->GetModifier(j) != entry->mod) {
      changed = true;
      continue;
    }
    ++j;
    ++p;
  }
  if (!changed) {
    if (level < 0) return;
    if (j < countOf(level)) {
      changed = true;
    } else {
      for (int l = level + 1; l < numLevels && !changed; ++l) {
        if (countOf(l) == 0) {
          InsertSeparator(osRefMods_.Count());
          SetOverrideOnce(ModsModified, TRUE);
        } else {
          changed = true;
        }
      }
    }
  }
  if (changed) MarkModsFullStack();
}

// ---------------------------------------------------------------------------
// Whole-stack and replaced-stack mode.

void RefNode::DropOSModRefAnims() {
  int position = 1;
  for (int p = osRefMods_.Count() - 1; p >= 0; --p) {
    RefModifier* entry = osRefMods_[p];
    // The whole-stack entry stands for no single modifier, so it takes no position. Other entries
    // with a modifier are numbered from 1 at the bottom, matching ModPosition.
    if (!entry || !entry->mod || entry->state == ModStateFullStack) continue;
    DeleteRefAnimsUnderPath(ModsPath(ShownName(entry)), PathNumbers{kModsPathNumber, position++}, nullptr);
  }
}

void RefNode::MarkModsFullStack() {
  SetOverrideOnce(ModsModified, TRUE);
  SetOverrideOnce(ModsFullStack, TRUE);
  // This has to come before RemonitorModsFull, which clears the entries whose names and positions
  // lead to the records being deleted.
  DropOSModRefAnims();
  if (INode* node = GetNode())
    AddSubAnimRefAnims(GetBaseObject(node), node, PathNames{WStr(GetString(IDS_PATH_BO))},
                       PathNumbers{kBaseObjectPathNumber}, TRUE, TRUE);
  RemonitorModsFull();
}

void RefNode::RemonitorModsFull() {
  INode* node = GetNode();
  if (!node) return;
  HoldModRecords();
  ClearRefModifiers(false);
  auto* entry = new RefModifier;
  entry->name = MSTR(kFullStackName);
  entry->state = ModStateFullStack;
  osRefMods_.Append(entry);
  // The slot references the node's top object, and with it the whole chain of levels.
  // OverrideObjectSpace later hands this object back to the merged node with SetObjectRef instead
  // of placing modifiers one by one.
  if (Object* object = node->GetObjectRef()) SetModSlot(false, 0, object);
  RemonitorModsPartial();
  RebuildSubAnimTree();
}

void RefNode::RemonitorModsPartial() {
  INode* node = GetNode();
  if (!node) return;
  osModCount_ = CountStackModifiers(node->GetObjectRef());
  Tab<RefAnim*> newRecords;
  for (IDerivedObject* level : ObjectSpaceLevels(node)) {
    for (int i = 0; i < level->NumModifiers(); ++i) {
      Modifier* mod = level->GetModifier(i);
      if (!mod || !IsTrackedModifierClass(mod)) continue;
      if (FindRefAnimOfOwner(this, mod, PathNumbers{kModsPathNumber, osModCount_})) continue;
      if (RefAnim* record = GetModRefAnim(mod, osModCount_)) newRecords.Append(record);
    }
  }
  CallClothHooks(newRecords);
}

void RefNode::RemonitorModifiers() {
  INode* node = GetNode();
  if (!node) return;
  RefModifier* first = osRefMods_.Count() > 0 ? osRefMods_[0] : nullptr;
  // If the slot still holds the node's current object, the entry covers the changed stack and only
  // counts and tracked modifiers need updating. A different top object, such as a new level over
  // the old one, needs the entry rebuilt.
  if (first && first->mod && first->mod == node->GetObjectRef()) RemonitorModsPartial();
  else RemonitorModsFull();
}

void RefNode::MarkModsReplaced() {
  SetOverrideOnce(RefNodeOverride::HasLocalDependents, TRUE);
  SetOverrideOnce(ModsReplaced, TRUE);
  // The records are found through the list, so they go before it is cleared. While the flag is
  // set, the stack comparisons and CollectModifiers leave the object-space list alone.
  DropOSModRefAnims();
  HoldModRecords();
  ClearRefModifiers(false);
}

// ---------------------------------------------------------------------------
// The "Mods" and "BO" records.

RefAnim* RefNode::GetModRefAnim(Modifier* mod, int position) {
  RefAnim* record =
      MakeRefAnimForAnim(mod, GetNode(), ModsPath(GetModifierName(mod)), PathNumbers{kModsPathNumber, position},
                         kStateNew);
  if (record) AddRefAnim(record);
  return record;
}

// TRUE means that the entry has a modifier and so occupies a position, not that a record was
// found. The callers step their position counter by it, and most modifiers need not have a record
// for the count to stay right.
BOOL RefNode::RenumberModRefAnim(RefModifier* entry, int position, int delta) {
  if (!entry || !entry->mod) return FALSE;
  Modifier* mod = StandInModifier(entry->mod);
  if (!mod) return FALSE;
  const MSTR name = GetModifierName(mod);
  for (RefAnim* anim : GetRefAnims()) {
    if (!anim) continue;
    PathNumbers numbers = anim->GetPathByNumber();
    const PathNames names = anim->GetPath();
    if (numbers.Count() < 2 || names.Count() < 2 || numbers[0] != kModsPathNumber || numbers[1] != position) continue;
    if (!(MSTR(names[1].data()) == name)) continue;
    numbers[1] = position + delta;
    anim->SetPathByNumber(numbers, TRUE);
  }
  return TRUE;
}

void RefNode::CallClothHooks(const Tab<RefAnim*>& records) {
  for (RefAnim* record : records)
    if (record && GetRefAnims().Find(record) >= 0) record->ClothHook();
}

void RefNode::RetargetBaseObjectRefAnims() {
  INode* node = GetNode();
  RefSubAnim* tree = GetSubAnimTree();
  if (!node || !tree || tree->NumChildren() <= kBaseObjectPathNumber) return;
  Object* base = GetBaseObject(node);
  RefSubAnim* child = tree->GetChild(kBaseObjectPathNumber);
  // The tree still shows the object it was built for, so a differing child means the base object
  // was exchanged. Then the tree is rebuilt before the "BO" records are added for the new base.
  if (child && child->GetAnim() == base) return;
  RebuildSubAnimTree();
  AddSubAnimRefAnims(base, node, PathNames{WStr(GetString(IDS_PATH_BO))}, PathNumbers{kBaseObjectPathNumber}, TRUE,
                     TRUE);
}

// ---------------------------------------------------------------------------
// Carriers.

void RefNode::ParkLocalModifier(bool worldSpace, IDerivedObject* level, int i, int pos) {
  RefModifier* entry = ModList(worldSpace)[pos];
  Modifier* mod = DirectModifier(entry);
  ModContext* mc = level->GetModContext(i);
  // Local data belongs to the modifier's context on this node, so it is kept by parking both in a
  // derived object of their own. Without local data, a copy of the context in the entry is enough.
  if (mc && mc->localData) {
    CopyModContext(entry, nullptr);
    DisableRefMsgs();
    IDerivedObject* carrier = worldSpace ? CreateWSModifierCarrier(mod, mc) : CreateModifierCarrier(mod, mc);
    // The slot now holds the carrier, so DirectModifier gives null for this entry until
    // FixModifierReferences or PutLocalModifier puts the modifier back.
    SetModSlot(worldSpace, pos, carrier);
    EnableRefMsgs();
  } else {
    CopyModContext(entry, mc);
  }
}

void RefNode::CollectModifiers() {
  INode* node = GetNode();
  if (!node) return;
  try {
    if (IDerivedObject* ws = node->GetWSMDerivedObject()) {
      const int n = ws->NumModifiers();
      for (int j = 0, i = 0; j < wsRefMods_.Count() && i < n; ++j) {
        RefModifier* entry = wsRefMods_[j];
        if (!entry || !entry->mod) continue;
        Modifier* mod = DirectModifier(entry);
        if (entry->state == ModStateLocal && mod && mod->SuperClassID() == WSM_CLASS_ID && ws->GetModifier(i) == mod)
          ParkLocalModifier(true, ws, i, j);
        // The counter moves past the file's modifiers too, not just parked ones, so that i remains
        // the live index belonging to the next entry.
        ++i;
      }
    }
    // World-space modifiers are parked in every mode. In whole-stack mode the object-space entry
    // already holds the complete stack, and in replaced mode the list was emptied.
    if (TestOverrideFlag(ModsFullStack) || TestOverrideFlag(ModsReplaced)) return;
    const DerivedLevels levels = ObjectSpaceLevels(node);
    int level = 0;
    int i = 0;
    for (int j = 0; j < osRefMods_.Count() && level < levels.Count(); ++j) {
      RefModifier* entry = osRefMods_[j];
      if (!entry) continue;
      if (entry->IsSeparator()) {
        ++level;
        i = 0;
        continue;
      }
      if (!entry->mod || i >= levels[level]->NumModifiers()) continue;
      Modifier* mod = DirectModifier(entry);
      if (entry->state == ModStateLocal && mod && mod->SuperClassID() == OSM_CLASS_ID &&
          levels[level]->GetModifier(i) == mod)
        ParkLocalModifier(false, levels[level], i, j);
      ++i;
    }
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Error Collecting Modifiers in RefNode"), StepNone, &e);
  } catch (...) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Unknown Error Collecting Modifiers in RefNode"), StepNone, nullptr);
  }
}

void RefNode::FixModifierReferences() {
  auto fix = [this](bool worldSpace) {
    RefModifierList& list = ModList(worldSpace);
    for (int j = 0; j < list.Count(); ++j) {
      IDerivedObject* carrier = list[j] ? AsDerivedObject(list[j]->mod) : nullptr;
      // A carrier holds its modifier at index 0. A slot with a plain modifier gives no derived
      // object and is left as it is.
      if (carrier && carrier->NumModifiers() >= 1) SetModSlot(worldSpace, j, carrier->GetModifier(0));
    }
  };
  fix(true);
  // In whole-stack mode the slot holds the node's object, often a derived one itself. Treated as a
  // carrier, it would be swapped for its top modifier and the rest of the recorded stack would be
  // lost from the entry.
  if (!TestOverrideFlag(ModsFullStack) && !TestOverrideFlag(ModsReplaced)) fix(false);
}

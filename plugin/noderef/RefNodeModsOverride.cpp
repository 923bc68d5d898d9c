// The re-apply of a RefNode's modifier records onto the freshly merged node
// (OverrideModifiers), and the Advanced Reset of the records.
#include "noderef/RefNode.h"

#include "noderef/ModsResetFlag.h"
#include "noderef/RefModifierStack.h"
#include "noderef/SharedModStacks.h"
#include "objects/IDerivedObject.h"
#include "objects/ModContext.h"
#include "objects/Modifier.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "util/AnimNames.h"
#include "util/KeptLists.h"
#include "util/StepLabels.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Process-wide: 1 while a record re-applies its modifiers.
BOOL overridingModifiers = FALSE;

// The reading of a per-position array that tolerates a stack that does not
// match the arrays (a name of null lets the entry take the modifier's own).
const MCHAR* NameAt(const std::vector<MSTR>& names, int q) {
  return q >= 0 && q < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(q)].data() : nullptr;
}
int OrderAt(const std::vector<int>& order, int q) {
  return q >= 0 && q < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(q)] : 0;
}

// The lists one re-apply of a record's modifiers works in: the live
// modifiers, their names and positions, and the positions already taken.
// Every edited node a reload updates re-applies its modifiers, and made
// anew each time the lists cost a heap block apiece: they are kept from one
// re-apply to the next and emptied when each ends.
class ModifierLists {
public:
  ModifierLists() = default;
  ~ModifierLists() {
    lists_->live.clear();
    lists_->names.clear();
    lists_->order.clear();
    lists_->used.clear();
  }
  ModifierLists(const ModifierLists&) = delete;
  ModifierLists& operator=(const ModifierLists&) = delete;

  std::vector<Modifier*>& Live() { return lists_->live; }
  std::vector<MSTR>& Names() { return lists_->names; }
  std::vector<int>& Order() { return lists_->order; }
  std::vector<char>& Used() { return lists_->used; }

private:
  struct Lists {
    std::vector<Modifier*> live;
    std::vector<MSTR> names;
    std::vector<int> order;
    std::vector<char> used;
  };

  KeptLists<Lists> lists_;
};

// Sets a modifier's switches to the toggle bits, each only when it differs.
void SetToggles(Modifier* mod, BYTE bits) {
  const bool on = (bits & kModToggleEnabled) != 0;
  if ((mod->IsEnabled() != 0) != on) on ? mod->EnableMod() : mod->DisableMod();
  const bool views = (bits & kModToggleInViews) != 0;
  if ((mod->IsEnabledInViews() != 0) != views) views ? mod->EnableModInViews() : mod->DisableModInViews();
  const bool renders = (bits & kModToggleInRenders) != 0;
  if ((mod->IsEnabledInRender() != 0) != renders) renders ? mod->EnableModInRender() : mod->DisableModInRender();
}

// A new object-space derived object between the node and its base object:
// what referenced the base object references the new level, except the
// records that track the base object itself.
IDerivedObject* NewLevelOverBase(INode* node) {
  Object* base = node->GetObjectRef();
  IDerivedObject* level = CreateDerivedObject();
  if (base) {
    // The new level holds the base first: moving the node's reference away
    // would otherwise free a base nothing else holds.
    level->ReferenceObject(base);
    for (ReferenceMaker* maker : base->Dependents()) {
      if (maker == level || maker->SuperClassID() == REFANIM_SUPER_CLASS_ID) continue;
      for (int i = 0; i < maker->NumRefs(); ++i)
        if (maker->GetReference(i) == base && maker->CanTransferReference(i)) maker->ReplaceReference(i, level);
    }
  }
  if (node->GetObjectRef() != level) node->SetObjectRef(level);
  return level;
}

} // namespace

BOOL RefNode::IsOverridingModifiers() { return overridingModifiers; }

void RefNode::OverrideModifiers() {
  // Whatever happens below, the flag and this record's marker go back: left
  // set, every later load would learn the re-apply's own changes as local
  // ones.
  struct Reset {
    RefNode& record;
    ~Reset() {
      overridingModifiers = FALSE;
      record.notOverridingMods_ = TRUE;
    }
  } reset{*this};
  overridingModifiers = TRUE;
  notOverridingMods_ = FALSE;
  try {
    OverrideModifierSteps();
  } catch (const MAXException& e) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Error Overriding Modifiers in RefNode"), StepNone, &e);
  } catch (...) {
    ThrowRefNodeError(this, nullptr, MSTR(L"Unknown Error Overriding Modifiers in RefNode"), StepNone, nullptr);
  }
}

void RefNode::OverrideModifierSteps() {
  INode* node = GetNode();
  if (!node) return;
  for (ModDeleted* d : RareLists().deletedMods)
    if (d) d->merged = 0;
  for (ModChangedName* r : RareLists().renamedMods) {
    if (!r) continue;
    r->merged = 0;
    if (r->index < 0) r->index = ~r->index;
  }
  for (ModChangedToggles* t : RareLists().toggledMods) {
    if (!t) continue;
    t->merged = 0;
    if (t->index < 0) t->index = ~t->index;
  }

  const int merge = MergeInstanceModRecords(node->GetObjectRef(), node->GetWSMDerivedObject());
  const bool fullStack = TestOverrideFlag(ModsFullStack) != 0;

  // The live modifiers, in the reverse of the world-space level's and then
  // the object-space levels' (from the node down) one after the other. Every
  // record re-applied reads them: each list is sized once.
  IDerivedObject* ws = node->GetWSMDerivedObject();
  const DerivedLevels levels = ObjectSpaceLevels(node);
  int total = ws ? ws->NumModifiers() : 0;
  for (IDerivedObject* level : levels) total += level->NumModifiers();
  ModifierLists lists;
  std::vector<Modifier*>& live = lists.Live();
  live.reserve(static_cast<std::size_t>(total));
  for (int l = levels.Count() - 1; l >= 0; --l)
    for (int i = levels[l]->NumModifiers() - 1; i >= 0; --i) live.push_back(levels[l]->GetModifier(i));
  if (ws)
    for (int i = ws->NumModifiers() - 1; i >= 0; --i) live.push_back(ws->GetModifier(i));
  std::vector<MSTR>& names = lists.Names();
  std::vector<int>& order = lists.Order();
  names.reserve(live.size());
  order.reserve(live.size());
  for (std::size_t p = 0; p < live.size(); ++p) {
    names.push_back(GetModifierName(live[p]));
    order.push_back(static_cast<int>(p));
  }
  int osTotal = total - CountWorldSpaceModifiers(node);

  // Only the node's own levels and its world-space modifiers take change
  // records: a shared part is the sharing record's, and in whole-stack mode
  // no object-space modifier is changed one by one.
  int floor = 0;
  if (fullStack || merge == 0) {
    floor = osTotal;
  } else if (merge > 0) {
    int own = 0;
    for (int l = 0; l < merge && l < levels.Count(); ++l) own += levels[l]->NumModifiers();
    floor = osTotal - own;
  }
  std::vector<char>& used = lists.Used();
  used.assign(live.size(), 0);
  auto place = [&](const MSTR& name, int& index, int& prevIndex) {
    prevIndex = index;
    int best = -1;
    for (int p = floor; p < total; ++p) {
      if (used[static_cast<std::size_t>(p)] || !(names[static_cast<std::size_t>(p)] == name)) continue;
      if (p == index) return p;
      if (best < 0 || std::abs(p - index) < std::abs(best - index)) best = p;
    }
    return best;
  };

  if (total == 0) {
    for (ModChangedToggles* t : RareLists().toggledMods)
      if (t && t->index >= 0) t->index = ~t->index;
    for (ModChangedName* r : RareLists().renamedMods)
      if (r && r->index >= 0) r->index = ~r->index;
  } else {
    std::fill(used.begin(), used.end(), 0);
    for (ModChangedToggles* t : RareLists().toggledMods) {
      if (!t || t->merged) continue;
      const int p = place(t->name, t->index, t->prevIndex);
      if (p < 0) {
        t->index = ~t->index;
        continue;
      }
      t->index = p;
      SetToggles(live[static_cast<std::size_t>(p)], t->toggles);
      used[static_cast<std::size_t>(p)] = 1;
    }
    std::fill(used.begin(), used.end(), 0);
    for (ModChangedName* r : RareLists().renamedMods) {
      if (!r || r->merged) continue;
      const int p = place(r->name, r->index, r->prevIndex);
      if (p < 0) {
        r->index = ~r->index;
        continue;
      }
      r->index = p;
      live[static_cast<std::size_t>(p)]->SetName(r->newName);
      used[static_cast<std::size_t>(p)] = 1;
    }
    std::fill(used.begin(), used.end(), 0);
    std::vector<int> doomed;
    for (ModDeleted* d : RareLists().deletedMods) {
      if (!d || d->merged) continue;
      const int p = place(d->name, d->index, d->prevIndex);
      if (p < 0) continue;
      d->index = p;
      used[static_cast<std::size_t>(p)] = 1;
      doomed.insert(std::upper_bound(doomed.begin(), doomed.end(), p), p);
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      names.erase(names.begin() + *it);
      order.erase(order.begin() + *it);
      if (*it < osTotal) --osTotal;
    }
    // From the bottom up: a deletion below leaves the top-down indices above
    // it as they were.
    std::vector<IDerivedObject*> stack;
    if (!doomed.empty()) {
      if (ws) stack.push_back(ws);
      stack.insert(stack.end(), levels.begin(), levels.end());
    }
    for (int p : doomed) {
      int index = total - p - 1;
      for (IDerivedObject* level : stack) {
        if (index < level->NumModifiers()) {
          level->DeleteModifier(index);
          break;
        }
        index -= level->NumModifiers();
      }
    }
  }

  OverrideWorldSpace(names, order, osTotal);
  OverrideObjectSpace(names, order, merge);
}

void RefNode::PutLocalModifier(bool worldSpace, int pos, IDerivedObject*& level, int before) {
  Modifier* mod = nullptr;
  ModContext* mc = nullptr;
  if (!GetModifierAndContext(ModList(worldSpace)[pos], mod, mc) || mod->TestAFlag(A_IS_DELETED)) {
    RemoveRefModifier(worldSpace, pos);
    return;
  }
  INode* node = GetNode();
  if (!level) {
    level = worldSpace ? node->CreateWSMDerivedObject() : NewLevelOverBase(node);
    before = 0;
  }
  const bool localData = mc && mc->localData;
  level->AddModifier(mod, mc ? new ModContext(*mc) : nullptr, std::max(before, 0));
  // Out of its carrier: the entry holds the modifier again.
  if (localData) SetModSlot(worldSpace, pos, mod);
}

void RefNode::OverrideWorldSpace(const std::vector<MSTR>& names, const std::vector<int>& order, int osTotal) {
  INode* node = GetNode();
  int lead = 0;
  while (lead < wsRefMods_.Count() && wsRefMods_[lead] && wsRefMods_[lead]->state == ModStateLocal) ++lead;
  IDerivedObject* wsm = node->GetWSMDerivedObject();
  int r = wsm ? wsm->NumModifiers() - 1 : -1;
  int q = osTotal;
  for (int pos = wsRefMods_.Count() - 1; pos >= lead; --pos) {
    RefModifier* entry = wsRefMods_[pos];
    if (entry && entry->state == ModStateLocal && entry->mod) {
      PutLocalModifier(true, pos, wsm, r + 1);
      continue;
    }
    if (r < 0) {
      RemoveRefModifier(true, pos);
      continue;
    }
    ReplaceWSModifier(pos, wsm->GetModifier(r), OrderAt(order, q), ModStateSource, NameAt(names, q));
    --r;
    ++q;
  }
  for (; r >= 0; --r, ++q) InsertWSRefModifier(lead, wsm->GetModifier(r), OrderAt(order, q), ModStateSource, NameAt(names, q));
  for (int pos = lead - 1; pos >= 0; --pos) PutLocalModifier(true, pos, wsm, 0);
  wsModCount_ = wsm ? wsm->NumModifiers() : 0;
}

void RefNode::OverrideObjectSpace(const std::vector<MSTR>& names, const std::vector<int>& order, int merge) {
  INode* node = GetNode();
  if (TestOverrideFlag(ModsFullStack)) {
    RefModifier* first = osRefMods_.Count() > 0 ? osRefMods_[0] : nullptr;
    if (auto* whole = first ? dynamic_cast<Object*>(first->mod) : nullptr) {
      if (node->GetObjectRef() != whole) node->SetObjectRef(whole);
      osModCount_ = CountStackModifiers(whole);
      return;
    }
    // Nothing was recorded: back to one entry per modifier of the new stack.
    SetOverrideFlag(ModsFullStack | ModsReplaced, FALSE, TRUE);
    ClearRefModifiers(false);
  } else {
    if (TestOverrideFlag(ModsReplaced)) return;
    if (merge == 0) {
      osModCount_ = CountStackModifiers(node->GetObjectRef());
      return;
    }
  }

  int lead = 0;
  while (lead < osRefMods_.Count() && osRefMods_[lead] && osRefMods_[lead]->state == ModStateLocal) ++lead;
  DerivedLevels levels = ObjectSpaceLevels(node);
  auto countOf = [&](int l) { return levels[l]->NumModifiers(); };
  int L = levels.Count() - 1;
  int r = L >= 0 ? countOf(L) - 1 : -1;
  int q = 0;
  for (int pos = osRefMods_.Count() - 1; pos >= lead; --pos) {
    RefModifier* entry = osRefMods_[pos];
    if (merge > 0 && L >= merge) {
      // The shared part stays as the sharing record made it; its modifiers
      // still count for the positions of the arrays.
      if (entry && entry->IsSeparator()) {
        q += countOf(L);
        --L;
        r = countOf(L) - 1;
      }
      continue;
    }
    if (entry && entry->state == ModStateLocal && entry->mod) {
      IDerivedObject* level = L >= 0 ? levels[L] : nullptr;
      const bool hadLevel = level != nullptr;
      PutLocalModifier(false, pos, level, r + 1);
      if (!hadLevel && level) {
        levels = ObjectSpaceLevels(node);
        L = 0;
        r = -1;
      }
      continue;
    }
    if (entry && entry->IsSeparator()) {
      if (r < 0 && L > 0) {
        --L;
        r = countOf(L) - 1;
      } else {
        RemoveRefModifier(false, pos);
      }
      continue;
    }
    if (r >= 0) {
      ReplaceOSModifier(pos, levels[L]->GetModifier(r), OrderAt(order, q), ModStateSource,
                        NameAt(names, q));
      --r;
      ++q;
      continue;
    }
    bool placed = false;
    while (L > 0 && !placed) {
      --L;
      InsertSeparator(pos + 1);
      r = countOf(L) - 1;
      if (r >= 0) {
        ReplaceOSModifier(pos, levels[L]->GetModifier(r), OrderAt(order, q),
                          ModStateSource, NameAt(names, q));
        --r;
        ++q;
        placed = true;
      }
    }
    if (!placed) {
      RemoveRefModifier(false, pos);
      L = std::min(L, 0);
    }
  }
  if (L >= 0) {
    for (;;) {
      for (; r >= 0; --r, ++q)
        InsertOSRefModifier(lead, levels[L]->GetModifier(r), OrderAt(order, q),
                            ModStateSource, NameAt(names, q));
      if (L == 0) break;
      InsertSeparator(lead);
      --L;
      r = countOf(L) - 1;
    }
  }
  for (int pos = lead - 1; pos >= 0; --pos) {
    // The top level of the stack as it is now: the node's object, if a
    // derived one.
    IDerivedObject* top = AsDerivedObject(node->GetObjectRef());
    PutLocalModifier(false, pos, top, 0);
  }
  osModCount_ = CountStackModifiers(node->GetObjectRef());
}

// ---------------------------------------------------------------------------
// Advanced Reset.

void RefNode::ResetModifiers() {
  for (RefModifier* entry : wsRefMods_)
    if (entry) entry->state = ModStateSource;
  if (TestOverrideFlag(ModsFullStack)) {
    RestoreModifiers();
  } else {
    for (RefModifier* entry : osRefMods_)
      if (entry && !entry->IsSeparator()) entry->state = ModStateSource;
  }
  FreeModChanges();
}

void RefNode::RestoreModifiers() {
  ClearRefModifiers(false);
  SetOverrideFlag(ModsFullStack, FALSE, FALSE);
}

void RefNode::PropagateModifierReset() {
  INode* node = GetNode();
  if (!node) return;
  ReferenceTarget* cameFrom = node;
  for (Object* object = node->GetObjectRef(); object;) {
    if (IsMarkedModsReset(object)) break;
    Tab<RefNode*> records;
    CollectDependentRefNodes(this, object, cameFrom, records);
    for (RefNode* record : records)
      if (record && record->TestOverrideFlag(ModsModified) && record->GetOwner() == GetOwner()) record->ResetModifiers();
    MarkModsReset(object);
    cameFrom = object;
    IDerivedObject* level = AsDerivedObject(object);
    object = level ? level->GetObjRef() : nullptr;
  }
}

#include "noderef/SharedModStacks.h"

#include "entry/ClassIds.h"
#include "noderef/RefModifierStack.h"
#include "noderef/RefNode.h"
#include "objects/ICustAttribContainer.h"
#include "objects/IDerivedObject.h"
#include "records/CollectingOwner.h"
#include "records/LocDepCache.h"
#include "scene/INode.h"
#include "util/VisitedSet.h"

#include <cstdlib>
#include <unordered_set>

namespace {

// The targets a search has looked at.
using TargetSet = VisitedSet<ReferenceTarget>;

// Dependents that pass the search on as the stack's own objects do (the
// host's codes 12 and 13).
constexpr SClass_ID kPassOnClassA = 12;
constexpr SClass_ID kPassOnClassB = 13;
// Reported by no class of the system; never a dependent that counts.
constexpr SClass_ID kIgnoredRecordClass = 0x8663DFA7;
// Plain reference makers the outside-dependents test knows by class.
constexpr Class_ID kEffectMakerClass(0x2222, 0);
constexpr Class_ID kPassedMakerClass(0x55293BB4, 0x4AD13DAD);
// The objects for which kEffectMakerClass counts as outside.
constexpr Class_ID kEffectObjectClasses[] = {
    {0xC80, 0}, {0xEE448B23, 0}, {0x8D73B8AA, 0x90F2EE71}, {0x17356912, 0}};

bool IsPassOn(SClass_ID sc) { return sc == kPassOnClassA || sc == kPassOnClassB; }

// Whether the derived object is an object-space one (a level of a node's
// object pipeline, not its world-space derived object).
bool IsObjectSpaceLevel(ReferenceMaker* maker) {
  auto* level = AsDerivedObject(dynamic_cast<ReferenceTarget*>(maker));
  return level && !level->IsWorldSpace();
}

RefNode* FindSharing(RefNode* record, ReferenceTarget* object, ReferenceTarget* cameFrom, int& depth,
                     TargetSet& visited) {
  depth = 0;
  if (!object || !visited.Insert(object)) return nullptr;
  DependentIterator it(object);
  while (ReferenceMaker* d = it.Next()) {
    const SClass_ID sc = d->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (d == record->GetNode()) continue;
      RefNode* other = FindRefNode(d);
      if (other && other != record && other->TestOverrideFlag(ModsModified)) {
        depth = 0;
        return other;
      }
    } else if (sc == GEN_DERIVOB_CLASS_ID && d != cameFrom) {
      int below = 0;
      if (RefNode* other = FindSharing(record, dynamic_cast<ReferenceTarget*>(d), nullptr, below, visited)) {
        depth = below + (IsObjectSpaceLevel(d) ? 1 : 0);
        return other;
      }
    } else if (IsPassOn(sc)) {
      int below = 0;
      if (RefNode* other = FindSharing(record, dynamic_cast<ReferenceTarget*>(d), cameFrom, below, visited)) {
        depth = below;
        return other;
      }
    }
  }
  depth = 0;
  return nullptr;
}

void Collect(RefNode* record, ReferenceTarget* object, ReferenceTarget* exclude, Tab<RefNode*>& list,
             TargetSet& visited) {
  if (!object || !visited.Insert(object)) return;
  DependentIterator it(object);
  while (ReferenceMaker* d = it.Next()) {
    if (d == exclude) continue;
    const SClass_ID sc = d->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      RefNode* other = d != record->GetNode() ? FindRefNode(d) : nullptr;
      if (other && list.Find(other) < 0) list.Append(other);
    } else if (sc == GEN_DERIVOB_CLASS_ID || IsPassOn(sc)) {
      Collect(record, dynamic_cast<ReferenceTarget*>(d), nullptr, list, visited);
    }
  }
}

bool Outside(RefNode* record, ReferenceTarget* object, TargetSet& visited, LocDepCache* answers = nullptr);

// The general rule: a target counts when something outside depends on it.
// Asked of every dependent the pre-save test walks past: the maker is taken
// as a target by its class's own answer, where a cast down from the maker
// searched its whole class graph.
bool OutsideThrough(RefNode* record, ReferenceMaker* d, TargetSet& visited) {
  // A target met already answers no again: most are the level the search
  // came from (the derived object above an object), passed over here before
  // they are asked whether they are targets. A maker is its own target at
  // the same address.
  if (visited.Contains(d) || !d->IsRefTarget()) return false;
  ReferenceTarget* target = d->AsReferenceTarget();
  return target && Outside(record, target, visited);
}

// answers: the records' local-dependency answers while the record's own
// records collect, else null.
bool Outside(RefNode* record, ReferenceTarget* object, TargetSet& visited, LocDepCache* answers) {
  if (!object || !visited.Insert(object)) return false;
  DependentIterator it(object);
  // Whether every dependent passed so far was passed as the records' test
  // passes it too: a node with a node record, a record that does not count
  // it, or a target the records' answers hold "no" for.
  bool sameAsRecords = answers != nullptr;
  while (ReferenceMaker* d = it.Next()) {
    const SClass_ID sc = d->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (!CollectingOwner::IsRecordedNode(d) && !HasNodeRecord(d)) return true;
      continue;
    }
    if (sc == REF_MAKER_CLASS_ID) {
      sameAsRecords = false;
      const Class_ID cid = d->ClassID();
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        // An attribute container stands for the object it is attached to.
        auto* container = dynamic_cast<ICustAttribContainer*>(d);
        auto* owner = container ? dynamic_cast<ReferenceTarget*>(container->GetOwner()) : nullptr;
        if (owner && owner->IsRefTarget() && Outside(record, owner, visited)) return true;
        continue;
      }
      if (cid == kEffectMakerClass) {
        for (const Class_ID& id : kEffectObjectClasses)
          if (object->ClassID() == id) return true;
      } else if (cid == kPassedMakerClass) {
        continue;
      }
      if (OutsideThrough(record, d, visited)) return true;
      continue;
    }
    if (sc == REFRECORD_SUPER_CLASS_ID) {
      // The records' test asks the node record too.
      if (d == record) {
        sameAsRecords = false;
        continue;
      }
      if (d->IsRealDependency(object)) return true;
      continue;
    }
    if (sc == REFANIM_SUPER_CLASS_ID) {
      if (d->IsRealDependency(object)) return true;
      continue;
    }
    if (sc == kIgnoredRecordClass) {
      sameAsRecords = false;
      continue;
    }
    if (OutsideThrough(record, d, visited)) return true;
    // Passed over as met already (the level above, mostly): the records'
    // test reads its answer, so it counts only when that is held "no".
    if (sameAsRecords && answers->Find(Animatable::GetHandleByAnim(d)) != 0) sameAsRecords = false;
  }
  // Passed as the records' test passes them, the dependents are no local
  // dependents for it either: the level's own record and the records of the
  // targets it references (the object's parameter block, the modifier's)
  // find it answered instead of walking it again.
  if (sameAsRecords) answers->FindOrHoldNo(Animatable::GetHandleByAnim(object));
  return false;
}

} // namespace

RefNode* FindSharingRefNode(RefNode* record, ReferenceTarget* object, ReferenceTarget* cameFrom, int& depth) {
  TargetSet visited;
  return FindSharing(record, object, cameFrom, depth, visited);
}

void CollectDependentRefNodes(RefNode* record, ReferenceTarget* object, ReferenceTarget* exclude,
                              Tab<RefNode*>& list) {
  TargetSet visited;
  Collect(record, object, exclude, list, visited);
}

bool HasOutsideDependents(RefNode* record, ReferenceTarget* object) {
  // Most nodes have their own record as their one dependent, which the
  // search passes over: that answer needs no search set up.
  if (object) {
    DependentIterator it(object);
    ReferenceMaker* first = it.Next();
    if (!first || (first == record && !it.Next())) return false;
  }
  TargetSet visited;
  return Outside(record, object, visited);
}

bool ChainHasOutsideDependents(RefNode* record, Object* top, Object*& base) {
  // One set for every level: a search that answered "no" has looked at all
  // it reaches and found nothing, so a lower level reaching the same targets
  // (the object below is the derived object's reference, the derived object
  // its dependent) passes them over with the same answer.
  TargetSet visited;
  LocDepCache* answers = CollectingOwner::AnswersOf(record);
  base = nullptr;
  for (Object* level = top; level;) {
    if (Outside(record, level, visited, answers)) {
      base = nullptr;
      return true;
    }
    IDerivedObject* derived = AsDerivedObject(level);
    if (!derived) base = level;
    level = derived ? derived->GetObjRef() : nullptr;
  }
  return false;
}

// ---------------------------------------------------------------------------

namespace {

// Among this record's change records with R's name not taken yet, the one
// whose index is nearest R's previous index (the earlier on a tie).
template <typename Record> Record* Nearest(Tab<Record*>& own, const Record& r, std::unordered_set<Record*>& taken) {
  Record* best = nullptr;
  for (Record* candidate : own) {
    if (!candidate || taken.count(candidate) || !(candidate->name == r.name)) continue;
    if (!best || std::abs(candidate->index - r.prevIndex) < std::abs(best->index - r.prevIndex)) best = candidate;
  }
  return best;
}

// Takes over every record of theirs in the shared part (indices below
// shared); adopt copies what the chosen own record takes beyond the indices.
template <typename Record, typename Adopt>
void MergeRecords(Tab<Record*>& own, const Tab<Record*>& theirs, int shared, Adopt adopt) {
  std::unordered_set<Record*> taken;
  for (Record* r : theirs) {
    if (!r || r->index < 0 || r->index >= shared) continue;
    if (Record* chosen = Nearest(own, *r, taken)) {
      chosen->index = r->index;
      chosen->prevIndex = r->prevIndex;
      chosen->merged = 1;
      adopt(*chosen, *r);
      taken.insert(chosen);
    } else {
      auto* copy = new Record(*r);
      copy->merged = 1;
      own.Append(copy);
      taken.insert(copy);
    }
  }
}

// The position just behind the count-th separator of list, or -1.
int BehindSeparator(const RefModifierList& list, int count) {
  int seen = 0;
  for (int p = 0; p < list.Count(); ++p)
    if (list[p] && list[p]->IsSeparator() && ++seen == count) return p + 1;
  return -1;
}

} // namespace

int RefNode::MergeInstanceModRecords(Object* top, ReferenceTarget* worldSpace) {
  if (TestOverrideFlag(ModsFullStack)) return -1;
  Object* level = top;
  ReferenceTarget* cameFrom = worldSpace;
  int own = 0;
  int depth = 0;
  RefNode* other = nullptr;
  while (IDerivedObject* derived = AsDerivedObject(level)) {
    other = FindSharingRefNode(this, level, cameFrom, depth);
    if (other) break;
    ++own;
    cameFrom = level;
    level = derived->GetObjRef();
  }
  if (!other) return -1;
  const int shared = CountStackModifiers(level);

  // The sharing record's changes of the shared part: the nearer of two
  // same-named records of this one takes a record over, so that each
  // change lands on the record that stood for the same modifier.
  if (other->rareLists_) {
    const RefNodeRareLists& from = *other->rareLists_;
    RefNodeRareLists& into = RareListsToChange();
    MergeRecords(into.deletedMods, from.deletedMods, shared, [](ModDeleted&, const ModDeleted&) {});
    MergeRecords(into.renamedMods, from.renamedMods, shared,
                 [](ModChangedName& mine, const ModChangedName& theirs) { mine.newName = theirs.newName; });
    MergeRecords(into.toggledMods, from.toggledMods, shared, [](ModChangedToggles&, const ModChangedToggles&) {});
  }

  int cut = 0;
  if (own > 0) {
    cut = BehindSeparator(osRefMods_, own);
    if (cut < 0) {
      int separators = 0;
      for (RefModifier* entry : osRefMods_)
        if (entry && entry->IsSeparator()) ++separators;
      for (; separators < own; ++separators) InsertSeparator(osRefMods_.Count());
      cut = osRefMods_.Count();
    }
  }
  int start = 0;
  if (depth > 0) {
    start = BehindSeparator(other->osRefMods_, depth);
    if (start < 0) {
      MarkModsFullStack();
      return -1;
    }
  }
  for (int p = osRefMods_.Count() - 1; p >= cut; --p) RemoveRefModifier(false, p);
  for (int p = start; p < other->osRefMods_.Count(); ++p) {
    RefModifier* theirs = other->osRefMods_[p];
    RefModifier* copy = nullptr;
    if (theirs) {
      copy = new RefModifier;
      copy->state = theirs->state;
      copy->name = theirs->name;
      copy->index = theirs->index;
      copy->toggles = theirs->toggles;
    }
    const int pos = osRefMods_.Count();
    osRefMods_.Append(copy);
    if (copy && theirs->mod) SetModSlot(false, pos, theirs->mod);
  }
  return own;
}

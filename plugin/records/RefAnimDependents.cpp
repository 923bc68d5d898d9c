// The RefAnim operations that look at who else depends on a record's
// animatable: the local-dependency test and its cache, duplicate paths, the
// reset decision, and the undo of path renumbering.
#include "records/RefAnim.h"

#include "entry/ClassIds.h"
#include "helper/KelvaronsHelper.h"
#include "objects/ICustAttribContainer.h"
#include "records/CollectingOwner.h"
#include "records/LocDepCache.h"
#include "records/PathByNumberRestore.h"
#include "records/RefBase.h"
#include "undo/Hold.h"

namespace {

constexpr Class_ID kSceneMonitorClass(0x2222, 0);
constexpr Class_ID kIgnoredMakerClass(0x55293BB4, 0x4AD13DAD);
// Animatables that count as locally depended on whenever the monitor class
// above references them.
constexpr Class_ID kMonitoredClasses[] = {
    Class_ID(0xC80, 0), Class_ID(0xEE448B23, 0), Class_ID(0x8D73B8AA, 0x90F2EE71), Class_ID(0x17356912, 0)};

// The dependent as a target, as AsRefTarget answers it, without first
// finding the maker in an animatable: a maker answers IsRefMaker alike
// always, so only its own IsRefTarget is asked.
ReferenceTarget* TargetOf(ReferenceMaker* maker) {
  return maker->IsRefTarget() ? maker->AsReferenceTarget() : nullptr;
}

bool IsMonitoredClass(const Class_ID& id) {
  for (const Class_ID& c : kMonitoredClasses)
    if (c == id) return true;
  return false;
}

} // namespace

BOOL RefAnim::IsLocDep(Animatable* anim) {
  // Asked nearly always of the record's own animatable, which it holds as a
  // target already: the cast down from Animatable, costlier than the rest of
  // a cached answer, is left to other animatables. Held as a maker, it is
  // asked only whether it counts as a target.
  ReferenceTarget* target = nullptr;
  if (anim && anim == anim_) target = anim_->IsRefTarget() ? anim_ : nullptr;
  else target = AsRefTarget(anim);
  if (!target) return FALSE;
  // During the owner's collect the owner readied its helper's answers.
  if (LocDepCache* answers = CollectingOwner::AnswersOf(owner_)) return IsLocDepAt(target, *answers);
  // The helper's own type, not its records' interface: its answers are
  // reached without a call.
  if (KelvaronsHelper* helper = GetHelper()) return IsLocDepAt(target, helper->GetLocDepAnswers());
  // Without a helper nothing is kept beyond the question; its walk still
  // needs answers of its own to end where dependents form a cycle.
  LocDepCache answers;
  return IsLocDepAt(target, answers);
}

BOOL RefAnim::IsLocDepAt(ReferenceTarget* target, LocDepCache& answers) {
  const AnimHandle handle = Animatable::GetHandleByAnim(target);
  // Held as "no" while the walk runs: a dependent that leads back here ends
  // the walk instead of starting it again.
  if (const int known = answers.FindOrHoldNo(handle); known >= 0) return known;

  BOOL answer = FALSE;
  DependentIterator it(target);
  while (!answer) {
    ReferenceMaker* dependent = it.Next();
    if (!dependent) break;
    // This record's own hold on the animatable says nothing about local
    // objects; counting it would keep LocDep set forever once set.
    if (dependent == this) continue;
    const SClass_ID sc = dependent->SuperClassID();
    if (sc == BASENODE_CLASS_ID) {
      if (!CollectingOwner::IsRecordedNode(dependent) && !HasNodeRecord(dependent)) answer = TRUE;
      continue;
    }
    if (sc == REF_MAKER_CLASS_ID) {
      const Class_ID cid = dependent->ClassID();
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        // A container stands for the animatable that carries it.
        auto* container = dynamic_cast<ICustAttribContainer*>(dependent);
        ReferenceTarget* carrier = container ? AsRefTarget(container->GetOwner()) : nullptr;
        answer = carrier && IsLocDepAt(carrier, answers);
        continue;
      }
      if (cid == kSceneMonitorClass && IsMonitoredClass(target->ClassID())) {
        answer = TRUE;
        continue;
      }
      if (cid == kIgnoredMakerClass) continue;
    }
    if (sc == REFRECORD_SUPER_CLASS_ID || sc == REFANIM_SUPER_CLASS_ID) {
      answer = dependent->IsRealDependency(target);
      continue;
    }
    // Most dependents were answered already under this stamp (the records'
    // animatables share their users): the answers are read before the cast.
    if (const int known = answers.Find(Animatable::GetHandleByAnim(dependent)); known >= 0) {
      answer = known;
      continue;
    }
    if (ReferenceTarget* next = TargetOf(dependent)) answer = IsLocDepAt(next, answers);
  }
  if (answer) answers.Set(handle, true);
  return answer;
}

void RefAnim::MarkDependentsModified() {
  Tab<RefAnim*> records;
  FindRefAnimsOf(GetAnim(), records);
  for (RefAnim* record : records)
    if (!record->TestFlag(Modified)) record->SetFlag(Modified, TRUE, TRUE);
}

BOOL RefAnim::IsDuplicatePath(Animatable* anim, const PathNumbers& numbers) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(anim, records);
  for (RefAnim* record : records)
    if (record != this && record->GetOwner() == GetOwner() && record->PathByNumberIs(numbers)) return TRUE;
  return FALSE;
}

int RefAnim::ComputeState() {
  if (IsExactKind()) {
    SetFlags(0, 0);
    return 0;
  }
  return GetAnim() && IsLocDep(GetAnim()) ? 2 : 1;
}

void RefAnim::PutPathByNumber() { theHold.Put(new PathByNumberRestore(this, GetPathByNumber())); }

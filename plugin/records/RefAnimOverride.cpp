// The re-apply of a plain RefAnim after a reload: the record's path is
// resolved in the freshly merged object, and an unchanged record re-binds to
// what it finds, while a Modified or Replaced one puts its kept animatable
// back in place (through a parameter block 1, a parameter block 2, or any
// other parent's reference).
#include "records/RefAnim.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "params/IParamBlock.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "records/KindClassifier.h"
#include "scene/INode.h"
#include "util/ModifierStack.h"
#include "util/StepLabels.h"

namespace {

constexpr SClass_ID kMatrix3ControllerClass = 0x9008;
constexpr SClass_ID kMasterPointControllerClass = 0x9012;
// Goes on with a replacement even though it refuses to be replaced.
constexpr Class_ID kIKControllerClass(0x0E6F5815, 0x717F99A4);
// Parameter definitions whose entries are only re-applied with force apply.
constexpr int kNoReapplyParamFlags = 0x10 | 0x8000;
// The node's path child that stands for its base object, as a sub index - 1.
constexpr int kNodeBaseObjectIndex = 3;

// The animatable as a controller: one that answers the controller query.
Control* AsController(Animatable* anim) {
  return anim ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr;
}

// Null and anything that is not a controller count as not refusing, so an empty place passes this
// test in the branches below.
bool RefusesReplacement(Animatable* anim) {
  Control* control = AsController(anim);
  return control && !control->IsReplaceable();
}

// The superclass a kept animatable must have to be put back into a
// parameter-block-2 entry of this type; 0 for types nothing is put into.
SClass_ID Pblock2EntryClass(ParamType2 type) {
  switch (type) {
  case 0: case 1: case 4: case 5: case 6: case 7: case 11: case 12: case 13: case 19:
    return CTRL_FLOAT_CLASS_ID;
  case 2: case 3:
    return CTRL_POINT3_CLASS_ID;
  case 20:
    return kMatrix3ControllerClass;
  case 22: case 23:
    return kMasterPointControllerClass;
  case 14:
    return MATERIAL_CLASS_ID;
  case 15:
    return TEXMAP_CLASS_ID;
  case 17:
    return BASENODE_CLASS_ID;
  default:
    return 0;
  }
}

// Tells the two ways of writing an entry apart: these classes go in through SetValue as plain
// references, the others as controllers.
bool IsPblock2ReferenceEntryClass(SClass_ID sc) {
  return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID || sc == BASENODE_CLASS_ID;
}

// The superclass a kept controller must have for a parameter-block-1
// parameter of this type; 0 for other types.
SClass_ID Pblock1ParamClass(ParamType2 type) {
  if (type == 0 || type == 1 || type == 4) return CTRL_FLOAT_CLASS_ID;
  if (type == 2 || type == 3) return CTRL_POINT3_CLASS_ID;
  return 0;
}

// How a branch of Override ended.
enum class Outcome { Bound, Unchanged, Fallback };

} // namespace

// Resolves the path, then either re-binds the record or lets the branch for the parent's
// superclass put the kept animatable back. The stored path numbers change only when the record
// ends up bound; every other ending leaves them for the next attempt.
void RefAnim::Override(Animatable* root) {
  const bool modified = TestFlag(Modified) != 0;
  const bool replaced = TestFlag(Replaced) != 0;

  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // The base walk also fails when another record of the same owner already holds the found
  // animatable at the same numbers, so two records do not act on one place.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used)) return;
  // Only reference targets can be tracked; anything else leaves the record
  // as it is.
  if (found && !AsRefTarget(found)) return;
  ReferenceTarget* tracked = GetAnim();
  // Nothing to put back, but the walk may have found a name at another position than the stored
  // number, so the numbers are refreshed.
  if (found == tracked) {
    SetPathByNumber(used, FALSE);
    return;
  }
  // An unchanged record has nothing of its own to keep and follows the fresh object. If the place
  // exists but is empty, found is null and the record becomes empty too.
  if (!modified && !replaced) {
    SetAnim(AsRefTarget(found));
    SetPathByNumber(used, FALSE);
    SetLastOperation(StepDefaultOverride);
    return;
  }

  SetTransferInProgress(FALSE);
  if (!parent) return;
  OverrideOutcome outcome;
  switch (parent->SuperClassID()) {
  case PARAMETER_BLOCK_CLASS_ID:
    outcome = OverrideInPblock1(found, parent, subIndex, replaced);
    break;
  case PARAMETER_BLOCK2_CLASS_ID:
    outcome = OverrideInPblock2(found, parent, subIndex, tabIndex, replaced);
    break;
  default:
    outcome = OverrideInParent(found, parent, subIndex, replaced);
    break;
  }
  // Fallback means the place could not take the kept animatable, and copying its contents is tried
  // instead. Unchanged skips that attempt and ends the re-apply.
  if (outcome == OverrideOutcome::Fallback) outcome = OverrideGeneric(found, parent);
  if (outcome == OverrideOutcome::Bound) {
    SetPathByNumber(used, FALSE);
    SetLastOperation(StepDefaultOverride);
  }
}

// Works the other way round from the branches: the fresh controller stays in the scene, takes over
// the kept one's contents and becomes the tracked one.
RefAnim::OverrideOutcome RefAnim::OverrideGeneric(Animatable* found, Animatable* parent) {
  if (!IsGenericMatch(found, parent)) return OverrideOutcome::Unchanged;
  Control* fresh = AsController(found);
  Control* kept = AsController(GetAnim());
  if (!fresh || !kept) return OverrideOutcome::Unchanged;
  // The copy has to come before SetAnim, which makes the record let go of the kept controller.
  fresh->Copy(kept);
  SetAnim(AsRefTarget(found));
  return OverrideOutcome::Bound;
}

RefAnim::OverrideOutcome RefAnim::OverrideInPblock1(Animatable* found, Animatable* parent, int subIndex,
                                                    bool replaced) {
  SetLastOperation(StepPblock1PreOverride);
  if (RefusesReplacement(found) && !GetForceApply()) return OverrideOutcome::Fallback;
  // Path numbers count sub-animatables from one: 3 addresses sub-animatable 2, while 0 or -1 gives
  // a negative index and falls back.
  const int index = subIndex - 1;
  auto* block = dynamic_cast<IParamBlock*>(parent);
  if (!block || index < 0 || index >= parent->NumSubs()) return OverrideOutcome::Fallback;
  const int param = block->AnimNumToParamNum(index);
  ReferenceTarget* tracked = GetAnim();
  // An empty record stands for a parameter without a controller, so one that the merge brought in
  // is removed, whether or not the record is Replaced.
  if (!tracked) {
    if (block->GetController(param)) block->RemoveController(param);
    return OverrideOutcome::Bound;
  }
  // A replacement may differ in class from what was found, so it is checked against the
  // parameter's type: a point3 controller fits type 2 but leaves type 0 Unchanged.
  if (replaced) {
    const SClass_ID wanted = Pblock1ParamClass(block->GetParameterType(param));
    Control* kept = AsController(tracked);
    if (!wanted || tracked->SuperClassID() != wanted || !kept) return OverrideOutcome::Unchanged;
    block->SetController(param, kept);
    return OverrideOutcome::Bound;
  }
  // A Modified record is an edited version of the merged animatable, so both must be of the same
  // class before one takes the other's place.
  if (found) {
    if (found->ClassID() != tracked->ClassID()) return OverrideOutcome::Fallback;
    ReplaceAnim(AsRefTarget(found), tracked);
    return OverrideOutcome::Bound;
  }
  // The fresh parameter has no controller. A float controller is put into a scalar parameter; in
  // other cases nothing is set, yet Bound still makes Override store the numbers.
  Control* kept = AsController(tracked);
  if (kept && tracked->SuperClassID() == CTRL_FLOAT_CLASS_ID && IsScalarParamType(block->GetParameterType(param)))
    block->SetController(param, kept);
  return OverrideOutcome::Bound;
}

RefAnim::OverrideOutcome RefAnim::OverrideInPblock2(Animatable* found, Animatable* parent, int subIndex, int tabIndex,
                                                    bool replaced) {
  SetLastOperation(StepPblock2PreOverride);
  if (RefusesReplacement(found) && !GetForceApply()) return OverrideOutcome::Fallback;
  auto* block = dynamic_cast<IParamBlock2*>(parent);
  if (!block) return OverrideOutcome::Fallback;
  // In a table the walk gives the parameter as tabIndex and the element as subIndex. Last numbers
  // 3, 2 mean parameter index 2, element 2; a plain last number 3 means parameter index 2, element
  // 0.
  const int paramIndex = tabIndex >= 0 ? tabIndex : subIndex - 1;
  const int element = tabIndex >= 0 ? subIndex : 0;
  const ParamID id = block->IndextoID(paramIndex);
  if (id < 0) return OverrideOutcome::Fallback;
  const ParamType2 fullType = block->GetParameterType(id);
  // The fresh parameter may no longer be a table or may have fewer entries: element 2 of a table
  // with two entries falls back.
  if (tabIndex >= 0 && (!IsTabParamType(fullType) || element >= block->Count(id))) return OverrideOutcome::Fallback;
  if ((block->GetParamDef(id).flags & kNoReapplyParamFlags) && !GetForceApply()) return OverrideOutcome::Fallback;

  const ParamType2 type = BaseParamType(fullType);
  ReferenceTarget* tracked = GetAnim();
  // Unlike a Modified record, a Replaced one may track nothing here; null is then written to the
  // entry, provided its type has a wanted class.
  if (replaced) {
    const SClass_ID wanted = Pblock2EntryClass(type);
    if (!wanted || (tracked && tracked->SuperClassID() != wanted)) return OverrideOutcome::Unchanged;
    if (IsPblock2ReferenceEntryClass(wanted)) {
      block->SetValue(id, 0, tracked, element);
    } else {
      Control* kept = tracked ? AsController(tracked) : nullptr;
      if (tracked && !kept) return OverrideOutcome::Unchanged;
      block->SetControllerByIndex(paramIndex, element, kept);
    }
    return OverrideOutcome::Bound;
  }
  if (!tracked) return OverrideOutcome::Unchanged;
  if (found) {
    if (found->ClassID() != tracked->ClassID()) return OverrideOutcome::Fallback;
    ReplaceAnim(AsRefTarget(found), tracked);
    return OverrideOutcome::Bound;
  }
  Control* kept = AsController(tracked);
  // With no fresh animatable to compare classes with, only a float controller going into a scalar
  // parameter is accepted.
  if (!kept || tracked->SuperClassID() != CTRL_FLOAT_CLASS_ID || !IsScalarParamType(type))
    return OverrideOutcome::Unchanged;
  block->SetController(id, element, kept);
  return OverrideOutcome::Bound;
}

RefAnim::OverrideOutcome RefAnim::OverrideInParent(Animatable* found, Animatable* parent, int subIndex,
                                                   bool replaced) {
  SetLastOperation(StepDefaultOverride2);
  const int index = subIndex - 1;
  if (index < 0 || index >= parent->NumSubs()) return OverrideOutcome::Fallback;
  ReferenceTarget* tracked = GetAnim();
  // An empty record deletes the fresh sub-animatable only if it is Replaced; a parent that forbids
  // the deletion leaves everything Unchanged. With nothing to delete, just the numbers are taken
  // over.
  if (!tracked) {
    if (found && replaced) {
      if (!parent->CanDeleteSubAnim(index)) return OverrideOutcome::Unchanged;
      parent->DeleteSubAnim(index);
    }
    return OverrideOutcome::Bound;
  }

  // Path number 4 under a node gives index 3, its base object. This case returns before the
  // reference checks below, which do not apply to it.
  if (parent->SuperClassID() == BASENODE_CLASS_ID && index == kNodeBaseObjectIndex) {
    auto* node = dynamic_cast<INode*>(parent);
    if (node && replaced) SetBaseObject(node, dynamic_cast<Object*>(tracked));
    else if (found && found->ClassID() == tracked->ClassID()) ReplaceAnim(AsRefTarget(found), tracked);
    return OverrideOutcome::Bound;
  }

  // Sub-animatable and reference numbers can differ, and a negative refIndex means no reference
  // stands behind the place. Testing it first keeps GetReference from being asked with it; the
  // comparison with found confirms that both numberings mean the same object.
  const int refIndex = parent->SubNumToRefNum(index);
  auto* maker = dynamic_cast<ReferenceMaker*>(parent);
  const bool replaceable = refIndex >= 0 && maker && maker->GetReference(refIndex) == found &&
                           maker->CanTransferReference(refIndex) && parent->CanAssignController(index);
  if (replaced) {
    // found may be null here; RefusesReplacement is then false and the class is not read.
    if (RefusesReplacement(found) && !GetForceApply() && found->ClassID() != kIKControllerClass)
      return OverrideOutcome::Unchanged;
    // Force apply overrides the vetoes gathered in replaceable, but a reference index is still
    // required.
    if (maker && (replaceable || (GetForceApply() && refIndex >= 0)))
      ReplaceReferenceAndNotify(maker, tracked, refIndex);
  } else {
    // For a Modified record each refusal falls back to copying the contents, where a Replaced
    // record ends as Unchanged.
    if (!replaceable && !GetForceApply()) return OverrideOutcome::Fallback;
    if (!found || found->ClassID() != tracked->ClassID()) return OverrideOutcome::Fallback;
    if (RefusesReplacement(found) && !GetForceApply()) return OverrideOutcome::Fallback;
    ReplaceAnim(AsRefTarget(found), tracked);
  }
  // The entry's name is kept by the list, not by the controller put into it, so it is set
  // separately from the path.
  if (IsListController(parent)) NameListEntry(parent, index);
  return OverrideOutcome::Bound;
}

// Compares superclasses, not classes, so the two controllers may differ in class. The PartA test
// is on this record's own class, not the candidate's.
BOOL RefAnim::IsGenericMatch(Animatable* candidate, Animatable* parent) {
  ReferenceTarget* tracked = GetAnim();
  return tracked && candidate && AsController(candidate) && candidate->SuperClassID() == tracked->SuperClassID() &&
         ClassID().PartA() == 0x10001 && GetRefAnimKind(candidate, parent) == KindGeneric;
}

// Gives up this record's animatable and has the owner track its parent instead, at the path
// without its last level: numbers 2, 1, 5 become 2, 1. A path of one name is left alone, as no
// path would remain for the parent.
void RefAnim::ReattachToParent() {
  const PathNames names = GetPath();
  const PathNumbers numbers = GetPathByNumber();
  if (names.Count() < 2) return;
  RefAnimOwner* owner = OwnerLink();
  Animatable* root = owner ? owner->GetRootAnim() : nullptr;
  if (!root) return;
  PathNames parentNames = names;
  parentNames.Delete(parentNames.Count() - 1, 1);
  PathNumbers parentNumbers = numbers;
  if (parentNumbers.Count() > 0) parentNumbers.Delete(parentNumbers.Count() - 1, 1);

  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // The answer is not tested: when just the last level is missing, the walk fails but still names
  // the parent, and a null found matches a record that tracks nothing.
  GetAnimByPath(root, found, parent, subIndex, tabIndex, used);
  if (!parent || found != GetAnim()) return;
  if (GetAnim()) DeleteReference(0);
  owner->AddRefAnimForPath(parent, parentNames, parentNumbers);
}

void RefAnim::NameListEntry(Animatable* parent, int index) {
  auto* list = dynamic_cast<IListControl*>(parent->GetInterface(LIST_CONTROL_INTERFACE));
  if (!list || path_.NumNames() == 0) return;
  list->SetName(index, MSTR(path_.Name(path_.NumNames() - 1)));
}

/*
 * Follows a modifier stack, including stacks nested below it, and decides after a reload whether
 * the local or the fresh one stays. Setting reference 0 captures modifier names, toggles and
 * counts; a message then compares the live stack with that capture, and any difference marks the
 * record Modified. Override binds the fresh stack if the record is unmarked or a surviving node
 * uses the fresh data, and otherwise puts the local stack into the parent's reference.
 */
#include "handlers/objects/RefAnimDerivObj.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "util/AnimNames.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimDerivObjClassDesc : public KelvaronsClassDesc {
public:
  RefAnimDerivObjClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_DERIV_OBJ, L"RefAnimDerivObj", REFANIM_SUPER_CLASS_ID,
                           RefAnimDerivObj::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimDerivObj()); }
};

// The compound object whose operands are found through its parameter block.
constexpr Class_ID kBooleanClassID{0x7BC209AF, 0x01BBAC5F};

// Also ends the walks over nested levels: the first object that is not a derived object gives
// null.
IDerivedObject* AsStack(Animatable* anim) {
  return anim && anim->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(anim) : nullptr;
}

// A modifier enabled overall and in renders but not in views gives 1 | 4 = 5. A null modifier
// gives 0, like one with everything off.
BYTE ToggleByte(Modifier* mod) {
  if (!mod) return 0;
  return static_cast<BYTE>((mod->IsEnabled() ? 1 : 0) | (mod->IsEnabledInViews() ? 2 : 0) |
                           (mod->IsEnabledInRender() ? 4 : 0));
}

MSTR NameOf(Modifier* mod) { return mod ? GetModifierName(mod) : MSTR(L""); }

// Calls visit(modifier, running index) for every modifier of every level,
// outermost level first, top down within a level.
template <class Visit>
void ForEachModifier(IDerivedObject* stack, Visit visit) {
  // The index runs on across levels in the order Capture stores its lists, so it can be used
  // directly on them.
  int running = 0;
  for (IDerivedObject* level = stack; level; level = AsStack(level->GetObjRef()))
    for (int i = 0; i < level->NumModifiers(); ++i) visit(level->GetModifier(i), running++);
}

} // namespace

MSTR& RefAnimDerivObj::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_DERIV_OBJ); }

void RefAnimDerivObj::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // A target that is not a derived object arrives as null and empties the capture.
  if (i == 0 && rtarg) Capture(AsStack(rtarg));
}

void RefAnimDerivObj::Capture(IDerivedObject* stack) {
  modNames_.clear();
  modToggles_.clear();
  totalMods_ = 0;
  // Starts at -1 so that the outermost level is not counted as nested. Two levels with 3 and 2
  // modifiers give a total of 5 and a nested count of 1; no stack at all is brought back to 0
  // below.
  nestedCount_ = -1;
  for (IDerivedObject* level = stack; level; level = AsStack(level->GetObjRef())) {
    totalMods_ += level->NumModifiers();
    for (int i = 0; i < level->NumModifiers(); ++i) {
      Modifier* mod = level->GetModifier(i);
      modNames_.push_back(NameOf(mod));
      modToggles_.push_back(ToggleByte(mod));
    }
    ++nestedCount_;
  }
  if (nestedCount_ < 0) nestedCount_ = 0;
}

bool RefAnimDerivObj::CompareToggles(IDerivedObject* stack) {
  bool changed = false;
  ForEachModifier(stack, [&](Modifier* mod, int i) {
    // An index past the captured list counts as a change. A stack that only lost modifiers at its
    // end passes here; CompareCounts sees that.
    changed = changed || i >= static_cast<int>(modToggles_.size()) || modToggles_[static_cast<size_t>(i)] != ToggleByte(mod);
  });
  return changed;
}

bool RefAnimDerivObj::CompareNames(IDerivedObject* stack) {
  bool changed = false;
  ForEachModifier(stack, [&](Modifier* mod, int i) {
    changed = changed || i >= static_cast<int>(modNames_.size()) || !(modNames_[static_cast<size_t>(i)] == NameOf(mod));
  });
  return changed;
}

bool RefAnimDerivObj::CompareCounts(IDerivedObject* stack) {
  int total = 0;
  int nested = -1;
  for (IDerivedObject* level = stack; level; level = AsStack(level->GetObjRef())) {
    total += level->NumModifiers();
    ++nested;
  }
  // The nested count gets the same lower limit as in Capture, so an empty stack compares equal to
  // an empty capture.
  return total != totalMods_ || std::max(nested, 0) != nestedCount_;
}

RefResult RefAnimDerivObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  try {
    const OperationState state = GetOperationState();
    IDerivedObject* stack = AsStack(GetAnim());
    // Unlike an idle-only record, this one also listens while loading. A marked record stops
    // comparing, as its capture is not renewed by an edit.
    if (TestFlag(Modified | Replaced) || !stack || hTarget != GetAnim() || IsHoldRestoring() ||
        (state != Idle && state != Loading))
      return REF_STOP;
    bool changed = false;
    // Each message checks only the aspect it reports: toggles, names or counts.
    if (message == REFMSG_CHANGE) changed = CompareToggles(stack);
    else if (message == REFMSG_NODE_NAMECHANGE) changed = CompareNames(stack);
    else if (message == REFMSG_MODIFIER_ADDED || message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
      changed = CompareCounts(stack);
    if (changed && !TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// Looks at direct dependents only. A node counts as kept unless its name is in the helper's list
// of nodes to delete; without a helper every node counts.
bool RefAnimDerivObj::UsedByKeptNode(ReferenceTarget* target) {
  KelvaronsHelper* helper = GetHelper();
  for (ReferenceMaker* maker : target->Dependents()) {
    if (!maker || maker->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* node = dynamic_cast<INode*>(maker);
    if (!node) continue;
    bool deleted = false;
    if (helper)
      for (MSTR* name : helper->NodesToDelete)
        deleted = deleted || (name && *name == MSTR(node->GetName()));
    if (!deleted) return true;
  }
  return false;
}

void RefAnimDerivObj::Override(Animatable* root) {
  auto* tracked = dynamic_cast<IDerivedObject*>(GetAnim());
  if (!tracked) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      !found->GetInterface(I_DERIVEDOBJECT) || !parent)
    return;
  auto* fresh = dynamic_cast<ReferenceTarget*>(found);
  if (!fresh) return;
  // With no local edit the reloaded stack is simply followed from now on.
  if (fresh != tracked && !TestFlag(Modified | Replaced)) {
    SetAnim(fresh);
  } else if (fresh != tracked && parent->ClassID() == kBooleanClassID) {
    IDerivedObject* freshStack = AsStack(fresh);
    if (!freshStack) return;
    Object* base = freshStack->GetObjRef();
    // For this parent the test is on the object below the fresh stack, not on the stack itself. If
    // a kept node uses that object, the local stack gives way.
    if (base && UsedByKeptNode(base)) {
      SetAnim(fresh);
    } else {
      IParamBlock2* block = parent->GetParamBlock(0);
      auto* maker = dynamic_cast<ReferenceMaker*>(block);
      if (!maker) return;
      // Runs through all references without stopping at the first match, so a stack held in
      // several slots is replaced in each.
      for (int i = 0; i < maker->NumRefs(); ++i)
        if (maker->GetReference(i) == fresh) ReplaceReferenceAndNotify(maker, tracked, i);
    }
  } else if (fresh != tracked) {
    // Swapping here would separate the parent from a node that still shows the fresh stack, so the
    // record follows the fresh one instead.
    if (UsedByKeptNode(fresh)) {
      SetAnim(fresh);
    } else {
      auto* maker = dynamic_cast<ReferenceMaker*>(parent);
      // Path numbers are one above the sub-anim index: a subIndex of 1 means sub-anim 0, and 0 is
      // refused as out of range.
      const int sub = subIndex - 1;
      if (!maker || parent->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID || sub < 0 || sub >= parent->NumSubs())
        return;
      const int ref = parent->SubNumToRefNum(sub);
      // The slot must still hold the fresh stack and allow a transfer. Otherwise neither the
      // binding nor the stored path changes.
      if (ref < 0 || maker->GetReference(ref) != fresh || !maker->CanTransferReference(ref)) return;
      ReplaceReferenceAndNotify(maker, tracked, ref);
    }
  }
  // Also reached when the fresh stack is the tracked one, so the path numbers are renewed even if
  // nothing was swapped.
  SetPathByNumber(used, FALSE);
}

ReferenceTarget* RefAnimDerivObj::Clone(RemapDir& remap) {
  auto* copy = new RefAnimDerivObj;
  // The captured lists are not copied; SetReference takes them from the stack the copy is given.
  BaseClone(this, copy, remap);
  return copy;
}

MSTR& RefAnimDerivObj::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.AppendFormat(L"\nNumMods: %d\nNumNestedDerivObj: %d", totalMods_, nestedCount_);
  text.Append(L"\nModNames: ");
  for (const MSTR& name : modNames_) {
    text += name;
    text.Append(L", ");
  }
  text.Append(L"\nModToggles: ");
  for (BYTE toggle : modToggles_) text.AppendFormat(L"%d, ", static_cast<int>(toggle));
  return text;
}

ClassDesc2* GetRefAnimDerivObjDesc() {
  static RefAnimDerivObjClassDesc desc;
  return &desc;
}

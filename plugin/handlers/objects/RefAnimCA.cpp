/*
 * Handles records of custom attributes, which can be changed, added or removed locally. Override
 * has WalkPath follow the record's path to the owner, the attribute container and the attribute,
 * then acts on the first flag set among Removed, Added and Modified, and with none of them binds
 * to the fresh attribute. A branch that runs to its end stores the numbers found as the new path;
 * an early return leaves the stored path alone.
 */
#include "handlers/objects/RefAnimCA.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "objects/CustAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "records/AnimPath.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimCAClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCAClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CA, L"RefAnimCA", REFANIM_SUPER_CLASS_ID, RefAnimCA::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCA()); }
};

} // namespace

BOOL RefAnimCA::IsRealDependency(ReferenceTarget*) {
  return IsModified() || TestFlag(Replaced | LocDep | Added);
}

RefResult RefAnimCA::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  try {
    // A redefinition is the one message that marks the record, and it does so outside running
    // operations and undo.
    if (message == kRedefinedMessage && GetOperationState() == Idle && !IsHoldRestoring() && !TestFlag(Modified))
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimCA::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCA;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimCA::SetAnim(ReferenceTarget* anim) {
  // Anything but a custom attribute, null included, is ignored and the old binding stays.
  if (anim && anim->SuperClassID() == CUST_ATTRIB_CLASS_ID) RefAnim::SetAnim(anim);
}

BOOL RefAnimCA::IsUnchanged(int) { return !TestFlag(Modified | Replaced | Added); }

RefAnimCA::Walk RefAnimCA::WalkPath(Animatable* root) {
  Walk walk;
  const PathNames names = GetPath();
  const PathNumbers numbers = GetPathByNumber();
  const int levels = names.Count();
  walk.used.SetCount(levels);
  // -1 marks a level that was not reached; the loop overwrites it with the number actually found.
  for (int& n : walk.used) n = -1;
  // Names and numbers are used in pairs, one of each per level, so lists of different lengths
  // can't be walked.
  if (levels == 0 || levels != numbers.Count()) return walk;
  // With only the container and attribute levels, the root owns the
  // container.
  if (levels == 2) walk.owner = root;

  Animatable* current = root;
  Animatable* context = nullptr;
  int tabIndex = -1;
  for (int level = 0; level < levels && current; ++level) {
    Animatable* child = nullptr;
    const int found = FindPathSub(child, current, context, numbers[level], MSTR(names[level]), tabIndex);
    if (found < 0) break;
    walk.used[level] = found;
    if (level == levels - 1 && child && child->SuperClassID() == CUST_ATTRIB_CLASS_ID) {
      walk.attribute = child;
      walk.attributeNumber = numbers[level];
    }
    if (level == levels - 2) {
      // The container level is reached even when the owner has no container
      // yet, so that a locally added attribute can make one.
      walk.containerNumber = numbers[level];
      if (child && child->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID)
        walk.container = dynamic_cast<ICustAttribContainer*>(child);
    }
    if (level == levels - 3) walk.owner = child;
    // The level led to no new object, so its number is carried into the next look-up as a table
    // index counted from 0: number 4 gives tabIndex 3.
    if (child == current) {
      tabIndex = numbers[level] - 1;
    } else {
      if (level != levels - 1) tabIndex = -1;
      context = current;
      current = child;
    }
  }
  return walk;
}

void RefAnimCA::Override(Animatable* root) {
  Walk walk = WalkPath(root);
  const int levels = walk.used.Count();
  if (TestFlag(Removed)) {
    if (!walk.attribute || !walk.container || IsDuplicatePath(walk.attribute, walk.used)) return;
    // The attribute the walk found by name, wherever the file moved it.
    walk.container->RemoveCustAttrib(walk.used[levels - 1] - 1);
  } else if (TestFlag(Added)) {
    auto* local = dynamic_cast<CustAttrib*>(GetAnim());
    if (!local) return;
    if (!walk.container) {
      // A container can be made when the owner was reached and the path has the container at
      // number 0. An owner is found on paths of two or more levels, so levels - 2 below is a valid
      // index.
      if (!walk.owner || walk.containerNumber != 0) return;
      walk.owner->AllocCustAttribContainer();
      walk.container = walk.owner->GetCustAttribContainer();
      if (!walk.container) return;
      walk.used[levels - 2] = 0;
    }
    walk.container->AppendCustAttrib(local);
    // The new attribute is the last one, so the count is its number: with 2 before and 3 now it
    // gets number 3, which is index 2. The removal above subtracts 1 for the same reason.
    walk.used[levels - 1] = walk.container->GetNumCustAttribs();
  } else if (TestFlag(Modified)) {
    ReferenceTarget* local = GetAnim();
    if (!local || !walk.attribute || IsDuplicatePath(walk.attribute, walk.used)) return;
    ReplaceAnim(AsRefTarget(walk.attribute), local);
  } else {
    if (!walk.attribute) return;
    SetAnim(AsRefTarget(walk.attribute));
  }
  SetPathByNumber(walk.used, FALSE);
}

MSTR& RefAnimCA::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CA); }

ClassDesc2* GetRefAnimCADesc() {
  static RefAnimCAClassDesc desc;
  return &desc;
}

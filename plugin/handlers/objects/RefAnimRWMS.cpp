/*
 * Keeps one on/off switch of an object through reloads in flag_, which reading, writing and saving
 * share. Binding and idle change messages read the object's switch into flag_, and a flip against
 * the last seen value marks the record Modified. Override then picks the direction: a Modified
 * record writes flag_ onto the reloaded object, while an unmodified one takes the object's switch
 * as its new base. Save and Load carry flag_ and the shape mark in chunks of their own.
 */
#include "handlers/objects/RefAnimRWMS.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/ShapeObject.h"
#include "records/KindClassifier.h"
#include "script/FPInterface.h"
#include "script/FPParams.h"
#include "script/FPValue.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimRWMSClassDesc : public KelvaronsClassDesc {
public:
  RefAnimRWMSClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_RWMS, L"RefAnimRWMS", REFANIM_SUPER_CLASS_ID,
                           RefAnimRWMS::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimRWMS()); }
};

// The interface's n-th own function, or FP_NO_FUNCTION.
FunctionID NthFunction(FPInterface* fpi, std::size_t n) {
  FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
  // With a single function, index 1 fails because 1 <= 1 holds, so an interface without a setter
  // gives FP_NO_FUNCTION and WriteSwitch leaves the object alone.
  if (!desc || desc->Functions().size() <= n) return FP_NO_FUNCTION;
  return desc->Functions()[n].ID;
}

FPInterface* SwitchInterface(Animatable* anim) {
  return dynamic_cast<FPInterface*>(anim->GetInterface(RefAnimRWMS::kRealWorldMapSizeInterface));
}

} // namespace

bool RefAnimRWMS::ReadSwitch(Animatable* anim) {
  if (!anim) return false;
  if (anim->SuperClassID() == SHAPE_CLASS_ID) {
    // An object of the shape super class is not asked for the interface, even when this cast
    // fails.
    auto* shape = dynamic_cast<ShapeObject*>(anim);
    if (!shape) return false;
    flag_ = shape->GetUsePhysicalScaleUVs();
    return true;
  }
  FPInterface* fpi = SwitchInterface(anim);
  const FunctionID get = NthFunction(fpi, 0);
  if (get == FP_NO_FUNCTION) return false;
  FPValue result;
  fpi->Invoke(get, result);
  // Only a truth value counts; anything else reads as off.
  flag_ = (result.type == TYPE_BOOL || result.type == TYPE_INT) ? result.i : 0;
  return true;
}

void RefAnimRWMS::WriteSwitch(Animatable* anim) {
  if (!anim) return;
  if (anim->SuperClassID() == SHAPE_CLASS_ID) {
    if (auto* shape = dynamic_cast<ShapeObject*>(anim)) shape->SetUsePhysicalScaleUVs(flag_);
    return;
  }
  FPInterface* fpi = SwitchInterface(anim);
  const FunctionID set = NthFunction(fpi, 1);
  if (set == FP_NO_FUNCTION) return;
  FPValue arg;
  arg.LoadBool(flag_);
  FPParams params{arg};
  fpi->Invoke(set, &params);
}

RefResult RefAnimRWMS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  try {
    if (GetOperationState() != Idle || TestFlag(Replaced) || !hTarget || hTarget != GetAnim() ||
        message != REFMSG_CHANGE || partID != kSwitchPart)
      return REF_STOP;
    const bool before = flag_ != 0;
    // Read even while an undo is restoring or the record is already Modified, so that flag_ keeps
    // up with the object: off to on sets Modified, back to off leaves Modified set with flag_ at
    // 0, and the reload then writes off.
    ReadSwitch(hTarget);
    // Each change is compared with the switch as last seen, so flipping it
    // back before a Collect still leaves the record Modified.
    if (IsHoldRestoring() || TestFlag(Modified)) return REF_STOP;
    // Compared as truth values, so a change from 1 to 2 is no flip.
    if ((flag_ != 0) != before) SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimRWMS::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  isShape_ = anim && anim->SuperClassID() == SHAPE_CLASS_ID;
  // Runs after the base has bound the object; one without a switch leaves the earlier flag_ in
  // place.
  if (GetAnim()) ReadSwitch(GetAnim());
}

void RefAnimRWMS::Override(Animatable* root) {
  // A locally replaced object is put back by the generic re-apply alone.
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // After a reload the path may lead to nothing or to an object of another kind. The record then
  // keeps its switch, path and binding as they were.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      GetRefAnimKind(found, parent) != 0x30028)
    return;
  ReferenceTarget* object = AsRefTarget(found);
  if (!object) return;
  if (TestFlag(Modified)) {
    isShape_ = object->SuperClassID() == SHAPE_CLASS_ID;
    WriteSwitch(object);
    // Bound through the base alone, since this class's SetAnim would read the object's switch over
    // the kept one. That is why isShape_ is set by hand above.
    RefAnim::SetAnim(object);
  } else {
    SetAnim(object);
  }
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimRWMS::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteInt(isave, kFlagChunk, flag_);
  if (res == IO_OK) res = WriteInt(isave, kIsShapeChunk, isShape_);
  return res;
}

IOResult RefAnimRWMS::Load(ILoad* iload) {
  IOResult res;
  // Chunks may come in any order, and an unknown one is skipped by closing it. Running out of
  // chunks gives IO_END, which is turned into success at the end; another result that is not IO_OK
  // is handed back as the error.
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kFlagChunk: res = iload->Read(&flag_, sizeof(flag_), &nb); break;
    case kIsShapeChunk: res = iload->Read(&isShape_, sizeof(isShape_), &nb); break;
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimRWMS::Clone(RemapDir& remap) {
  auto* copy = new RefAnimRWMS;
  BaseClone(this, copy, remap);
  // Set after BaseClone, so that the kept value has the last word.
  copy->flag_ = flag_;
  return copy;
}

MSTR& RefAnimRWMS::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_RWMS); }

ClassDesc2* GetRefAnimRWMSDesc() {
  static RefAnimRWMSClassDesc desc;
  return &desc;
}

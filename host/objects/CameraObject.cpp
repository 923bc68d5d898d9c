/*
 * Defines a free and a targeted camera class on one shared implementation, and stores and
 * announces camera settings. The switches live in the parameter block, whose change messages pass
 * through NotifyRefChanged on their way to the dependents. The type is a plain member instead, so
 * SetType has to write its own undo records and notify by itself. The class descriptors stand
 * before the block descriptors and the registration, which both use their addresses.
 */
#include "CameraObject.h"

#include "LookAtTargets.h"
#include "anim/StateRestore.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

namespace {

class SimpleCameraClassDesc : public ClassDesc2 {
public:
  explicit SimpleCameraClassDesc(BOOL targeted) : targeted_(targeted) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new SimpleCamera(targeted_, loading)); }
  const MCHAR* ClassName() override { return targeted_ ? L"Targetcamera" : L"Freecamera"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  Class_ID ClassID() override { return targeted_ ? TARGET_CAMERA_CLASS_ID : FREE_CAMERA_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }

private:
  BOOL targeted_;
};

SimpleCameraClassDesc freeCameraDesc(FALSE);
SimpleCameraClassDesc targetCameraDesc(TRUE);

// An id without a case of its own becomes "clipManually", which is how id 5 gets its name. A new
// parameter needs a case here before it joins the list below.
ParamDef CameraDef(ParamID id) {
  switch (id) {
  case SimpleCamera::kFov: return ParamDef(id, L"fov", TYPE_FLOAT, P_ANIMATABLE).Default(45.0f).Range(0.1f, 175.0f);
  case SimpleCamera::kOrtho: return ParamDef(id, L"orthoProjection", TYPE_BOOL, 0).Default(0);
  case SimpleCamera::kShowCone: return ParamDef(id, L"showCone", TYPE_BOOL, 0).Default(0);
  case SimpleCamera::kShowHorizon: return ParamDef(id, L"showHorizon", TYPE_BOOL, 0).Default(0);
  case SimpleCamera::kShowRanges: return ParamDef(id, L"showRanges", TYPE_BOOL, 0).Default(0);
  default: return ParamDef(id, L"clipManually", TYPE_BOOL, 0).Default(0);
  }
}

#define KV_CAMERA_DEFS {CameraDef(0), CameraDef(1), CameraDef(2), CameraDef(3), CameraDef(4), CameraDef(5)}
ParamBlockDesc2 freeCameraParams(0, L"CameraParameters", 0, &freeCameraDesc, P_AUTO_CONSTRUCT, 0, KV_CAMERA_DEFS);
ParamBlockDesc2 targetCameraParams(0, L"CameraParameters", 0, &targetCameraDesc, P_AUTO_CONSTRUCT, 0, KV_CAMERA_DEFS);
#undef KV_CAMERA_DEFS

// Relies on the switch ids being contiguous, 1 to 5, with the field of view outside at 0.
bool IsSwitch(ParamID id) { return id >= SimpleCamera::kOrtho && id <= SimpleCamera::kClipManually; }

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&freeCameraDesc, whyNot) && GetClassDirectory().AddClass(&targetCameraDesc, whyNot);
}();

} // namespace

SimpleCamera::SimpleCamera(BOOL targeted, BOOL loading) : targeted_(targeted) {
  if (!loading) (targeted ? targetCameraDesc : freeCameraDesc).MakeAutoParamBlocks(this);
}

void SimpleCamera::GetClassName(MSTR& s, bool /*localized*/) {
  s = targeted_ ? MSTR::Literal(L"Targetcamera") : MSTR::Literal(L"Freecamera");
}

RefResult SimpleCamera::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                         BOOL) {
  // Without the null test on hTarget, a null target would match a camera that has no block yet,
  // and pblock_ would then be dereferenced. Writing to partID works because it is a reference.
  if (message == REFMSG_CHANGE && hTarget && hTarget == pblock_ && IsSwitch(pblock_->LastNotifyParamID()))
    partID = kCameraSettingsPart;
  return REF_SUCCEED;
}

void SimpleCamera::SetType(int type) {
  const BOOL targeted = type != kFree ? TRUE : FALSE;
  // Types are compared as free or not free, so SetType(5) on a targeted camera ends here, with no
  // undo record and no change to its nodes.
  if (targeted == targeted_) return;
  // The dependents hear of the type once the nodes' targets are made or
  // taken, and so again when an undo or a redo has put the nodes back: the
  // first record tells them on undo (it is undone last), the second on redo
  // (it is redone last).
  using Step = std::pair<BOOL, bool>; // the type, whether to tell
  const auto store = [](SimpleCamera& camera, const Step& step) { camera.PutType(step.first, step.second); };
  if (theHold.Holding())
    theHold.Put(new StateRestore<SimpleCamera, Step>(this, {targeted_, true}, {targeted, false}, store, L"Camera type"));
  if (targeted) GiveTargetNodes(this);
  else TakeTargetNodes(this);
  // targeted_ still holds the old type, since PutType runs only at the end. Going from free to
  // targeted, this record undoes to FALSE silently and redoes to TRUE with a notification.
  if (theHold.Holding())
    theHold.Put(new StateRestore<SimpleCamera, Step>(this, {targeted_, false}, {targeted, true}, store, L"Camera type"));
  PutType(targeted, true);
}

void SimpleCamera::PutType(BOOL targeted, bool tell) {
  targeted_ = targeted;
  if (tell) NotifyDependents(FOREVER, kCameraSettingsPart, REFMSG_CHANGE);
}

// A camera without a block reads every switch as off.
BOOL SimpleCamera::Switch(ParamID id) { return pblock_ && pblock_->GetInt(id) != 0 ? TRUE : FALSE; }

void SimpleCamera::SetSwitch(ParamID id, BOOL on) {
  // Time 0 serves because the switches are not animatable. Nothing is notified here, as the
  // block's own change message does that.
  if (pblock_) pblock_->SetValue(id, 0, on ? 1 : 0);
}

ReferenceTarget* SimpleCamera::Clone(RemapDir& remap) {
  // Passing TRUE for loading leaves the copy without a default block, so that CloneBlockInto can
  // supply one.
  auto* copy = new SimpleCamera(targeted_, TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

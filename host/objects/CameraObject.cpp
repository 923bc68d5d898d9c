#include "CameraObject.h"

#include "plugins/ClassDirectory.h"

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

ParamDef FovDef() {
  return ParamDef(SimpleCamera::kFov, L"fov", TYPE_FLOAT, P_ANIMATABLE).Default(45.0f).Range(0.1f, 175.0f);
}

ParamBlockDesc2 freeCameraParams(0, L"CameraParameters", 0, &freeCameraDesc, P_AUTO_CONSTRUCT, 0, {FovDef()});
ParamBlockDesc2 targetCameraParams(0, L"CameraParameters", 0, &targetCameraDesc, P_AUTO_CONSTRUCT, 0, {FovDef()});

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&freeCameraDesc, whyNot) && GetClassDirectory().AddClass(&targetCameraDesc, whyNot);
}();

} // namespace

SimpleCamera::SimpleCamera(BOOL targeted, BOOL loading) : targeted_(targeted) {
  if (!loading) (targeted ? targetCameraDesc : freeCameraDesc).MakeAutoParamBlocks(this);
}

void SimpleCamera::GetClassName(MSTR& s, bool /*localized*/) { s = targeted_ ? L"Targetcamera" : L"Freecamera"; }

ReferenceTarget* SimpleCamera::Clone(RemapDir& remap) {
  auto* copy = new SimpleCamera(targeted_, TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

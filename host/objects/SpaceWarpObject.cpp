/*
 * Makes the gravity warp known to the class directory and handles its creation and copying. The
 * descriptor, the block description tied to it and the registration are globals set up in that
 * order. A new object gets its block from the descriptor, while a loaded or cloned one starts
 * without it.
 */
#include "SpaceWarpObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class GravityWarpClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new GravityWarp(loading)); }
  const MCHAR* ClassName() override { return L"Gravity"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return WSM_OBJECT_CLASS_ID; }
  Class_ID ClassID() override { return GRAVITY_WARP_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

GravityWarpClassDesc gravityDesc;
// Strength may be negative as well as positive, up to a million either way, and starts at 1.
ParamBlockDesc2 gravityParams(0, L"GravityParameters", 0, &gravityDesc, P_AUTO_CONSTRUCT, 0,
                              {
                                  ParamDef(GravityWarp::kStrength, L"strength", TYPE_FLOAT, P_ANIMATABLE)
                                      .Default(1.0f)
                                      .Range(-1e6f, 1e6f),
                              });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&gravityDesc, whyNot);
}();

} // namespace

GravityWarp::GravityWarp(BOOL loading) {
  // P_AUTO_CONSTRUCT on gravityParams is what lets this call make the block for a fresh object.
  if (!loading) gravityDesc.MakeAutoParamBlocks(this);
}

void GravityWarp::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Gravity"); }

ReferenceTarget* GravityWarp::Clone(RemapDir& remap) {
  auto* copy = new GravityWarp(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

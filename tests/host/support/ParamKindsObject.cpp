/*
 * Registers a helper class with the class directory during static initialization and describes its
 * parameter block, so tests can create the object by class. A new object gets its block from the
 * descriptor; one made for loading or cloning starts without it, and Clone then fills the block in
 * from the source.
 */
#include "ParamKindsObject.h"

#include "plugins/ClassDirectory.h"

namespace {

class ParamKindsClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // The cast to Animatable comes before the pointer turns into void*, because a base can lie at
  // another address than the whole object and void* loses the type needed to adjust it.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new ParamKindsObject(loading)); }
  const MCHAR* ClassName() override { return L"ParamKinds"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_KINDS_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Test"; }
};

// The order of these globals matters: they are initialized from top to bottom, so the descriptor
// exists before the block description takes its address, and both exist before the class is
// registered.
ParamKindsClassDesc kindsDesc;
ParamBlockDesc2 kindsParams(0, L"KindsParameters", 0, &kindsDesc, P_AUTO_CONSTRUCT, 0,
                            {
                                ParamDef(kFloat, L"f", TYPE_FLOAT, 0).Default(1.0f),
                                ParamDef(kInt, L"i", TYPE_INT, 0).Default(2),
                                ParamDef(kBool, L"b", TYPE_BOOL, 0).Default(0),
                                ParamDef(kColor, L"c", TYPE_RGBA, 0),
                                ParamDef(kPoint3, L"p3", TYPE_POINT3, 0),
                                ParamDef(kPoint4, L"p4", TYPE_POINT4, 0),
                                ParamDef(kPoint2, L"p2", TYPE_POINT2, 0),
                                ParamDef(kMatrix, L"m", TYPE_MATRIX3, 0),
                                ParamDef(kString, L"s", TYPE_STRING, 0).Default(L"file"),
                                ParamDef(kFileName, L"fn", TYPE_FILENAME, 0),
                                ParamDef(kBitmap, L"bm", TYPE_BITMAP, 0),
                                ParamDef(kFloatTab, L"ft", TYPE_FLOAT_TAB, 0).TabSize(2),
                                ParamDef(kReadOnly, L"ro", TYPE_FLOAT, P_READ_ONLY),
                                ParamDef(kUnnamed, L"", TYPE_FLOAT, 0),
                                ParamDef(kAngle, L"angle", TYPE_ANGLE, 0),
                                ParamDef(kAnimated, L"anim", TYPE_FLOAT, P_ANIMATABLE),
                            });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&kindsDesc, whyNot);
}();

} // namespace

ParamKindsObject::ParamKindsObject(BOOL loading) {
  if (!loading) kindsDesc.MakeAutoParamBlocks(this);
}

// Passing TRUE keeps the constructor from making a default block that CloneBlockInto would then
// have to replace. BaseClone runs last, on a copy that already has its block.
ReferenceTarget* ParamKindsObject::Clone(RemapDir& remap) {
  auto* copy = new ParamKindsObject(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

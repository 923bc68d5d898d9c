/*
 * Publishes the slider class to the plug-in directory and builds and copies its instances.
 * Creation runs from the descriptor's Create into the constructor, which asks that same descriptor
 * for a parameter block unless a scene is loading. Cloning takes the loading route too and then
 * fills in the block from the source.
 */
#include "SliderManipulator.h"

#include "plugins/ClassDirectory.h"

namespace {

class SliderManipulatorClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The pointer leaves as void*, so it is converted to Animatable* first; a caller has to cast it
  // back to that same type.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new SliderManipulator(loading)); }
  const MCHAR* ClassName() override { return L"Slider"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"SliderManipulator"; }
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return SLIDER_MANIPULATOR_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

SliderManipulatorClassDesc sliderDesc;
// Has to stay below sliderDesc, whose address it takes, because globals in one source file are
// initialised in order of definition. The defaults place value 0 at the lower end of a 0 to 100
// slider.
ParamBlockDesc2 sliderParams(0, L"SliderParameters", 0, &sliderDesc, P_AUTO_CONSTRUCT, 0,
                             {
                                 ParamDef(SliderManipulator::kValue, L"value", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
                                 ParamDef(SliderManipulator::kMinVal, L"minVal", TYPE_FLOAT, 0).Default(0.0f),
                                 ParamDef(SliderManipulator::kMaxVal, L"maxVal", TYPE_FLOAT, 0).Default(100.0f),
                                 ParamDef(SliderManipulator::kXPos, L"xPos", TYPE_FLOAT, 0).Default(0.0f),
                                 ParamDef(SliderManipulator::kYPos, L"yPos", TYPE_FLOAT, 0).Default(0.0f),
                                 ParamDef(SliderManipulator::kWidth, L"width", TYPE_FLOAT, 0).Default(100.0f),
                                 ParamDef(SliderManipulator::kName, L"sldName", TYPE_STRING, 0).Default(L""),
                             });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&sliderDesc, whyNot);
}();

} // namespace

SliderManipulator::SliderManipulator(BOOL loading) {
  if (!loading) sliderDesc.MakeAutoParamBlocks(this);
}

void SliderManipulator::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Slider"); }

ReferenceTarget* SliderManipulator::Clone(RemapDir& remap) {
  // TRUE stops the constructor from making a default block, which leaves the block to
  // CloneBlockInto.
  auto* copy = new SliderManipulator(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

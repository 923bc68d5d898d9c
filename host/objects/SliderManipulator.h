// SliderManipulator: the host's slider manipulator, a helper that shows a
// labelled slider in the viewport for a value between two limits. The
// stand-in draws nothing; it keeps the slider's settings in its parameter
// block: "value", "minVal", "maxVal" (floats), "xPos", "yPos" (the slider's
// place as fractions of the viewport), "width" and "sldName" (its label).
// Scripts make it with `sliderManipulator`.
#pragma once

#include "HelperObject.h"
#include "ParamBlockOwner.h"

constexpr Class_ID SLIDER_MANIPULATOR_CLASS_ID{0x48535490, 0x00000001};

class SliderManipulator : public ParamBlockOwner<HelperObject> {
public:
  enum ParamIDs : ParamID { kValue = 0, kMinVal = 1, kMaxVal = 2, kXPos = 3, kYPos = 4, kWidth = 5, kName = 6 };

  // loading: no block (the scene reader restores it).
  explicit SliderManipulator(BOOL loading = FALSE);

  Class_ID ClassID() override { return SLIDER_MANIPULATOR_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Slider"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

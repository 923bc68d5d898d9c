// A helper object whose parameter block 2 holds one parameter of every value
// kind the parameter block record keeps, and the parameters it must leave
// alone (read-only, unnamed), for the parameter block and parameter record
// tests. Its class is in the class directory.
#pragma once

#include "objects/HelperObject.h"
#include "objects/ParamBlockOwner.h"

enum ParamKindsId : ParamID {
  kFloat = 0,
  kInt = 1,
  kBool = 2,
  kColor = 3,
  kPoint3 = 4,
  kPoint4 = 5,
  kPoint2 = 6,
  kMatrix = 7,
  kString = 8,
  kFileName = 9,
  kBitmap = 10,
  kFloatTab = 11, // two entries
  kReadOnly = 12, // flag 0x8000
  kUnnamed = 13,  // empty internal name
  kAngle = 14,
  kAnimated = 15, // animatable float
};

constexpr Class_ID PARAM_KINDS_OBJECT_CLASS_ID{0x4B565002, 0x1};

class ParamKindsObject : public ParamBlockOwner<HelperObject> {
public:
  explicit ParamKindsObject(BOOL loading = FALSE);
  Class_ID ClassID() override { return PARAM_KINDS_OBJECT_CLASS_ID; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"ParamKinds"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

  IParamBlock2* Block() { return pblock_; }
};

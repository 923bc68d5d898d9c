// DummyObject: the helper a group head holds, and that scripts make with
// `dummy` (the host's dummy helper, with the host's usual dummy Class_ID
// (0x876234, 0)). It keeps its values in the older parameter block
// (IParamBlock, reference 0 and sub-animatable 0, "Parameters"): "length"
// (float), "segments" (int), "enabled" (bool), "tint" (colour) and "offset"
// (point3), all animatable, read and set by name from scripts.
#pragma once

#include "objects/HelperObject.h"
#include "params/IParamBlock.h"

constexpr Class_ID DUMMY_CLASS_ID{0x00876234, 0x00000000};

class DummyObject : public HelperObject {
public:
  enum Params { kLength = 0, kSegments = 1, kEnabled = 2, kTint = 3, kOffset = 4 };

  // loading: no block (the scene reader restores it).
  explicit DummyObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return DUMMY_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Dummy"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  // Changes of the block reach the dependents by propagation.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;

  IParamBlock* GetBlock() { return pblock_; }

private:
  IParamBlock* pblock_ = nullptr;
};

// RailCloneObject: stand-in of another firm's object that clones segments
// along splines (geometric object (0x39712DEF, 0x10A72959)). It holds four
// parameter blocks, block i at reference i with block ID i: block 0 "length"
// (float), block 1 "spline" (node), block 2 "segments" (int), block 3
// "viewportMode" (int parameter 0, which the plug-in's own code puts back to
// 1 around a save when it is non-zero). Changes of the blocks reach the
// dependents by propagation. Scripts make it with `railCloneObject`; the
// blocks' parameters are its properties.
#pragma once

#include "objects/GeomObject.h"
#include "params/IParamBlock2.h"


constexpr Class_ID RAIL_CLONE_OBJECT_CLASS_ID{0x39712DEF, 0x10A72959};

class RailCloneObject : public GeomObject {
public:
  static constexpr int kBlocks = 4;
  enum ParamIDs : ParamID { kLength = 0, kSpline = 0, kSegments = 0, kViewportMode = 0 };

  // While loading, no blocks (the scene reader restores them).
  explicit RailCloneObject(BOOL loading = FALSE);

  Class_ID ClassID() override { return RAIL_CLONE_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  int NumParamBlocks() override { return kBlocks; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(short id) override;
  int NumRefs() override { return kBlocks; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return kBlocks; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"RailClone"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  IParamBlock2* blocks_[kBlocks] = {};
};

// A geometric object that keeps its values in a parameter block 2 of every
// type and shape the blocks hold, for the parameter-block tests: its class
// descriptor is in the class directory, so scene files make it again.
#pragma once

#include "objects/GeomObject.h"
#include "params/IParamBlock2.h"
#include "params/PBAccessor.h"

#include <vector>

enum ParamTestId : ParamID {
  kHeight = 0,   // float, animatable, range 0..100, default 25
  kSegs = 1,     // int, default 4
  kOn = 2,       // bool, default TRUE
  kOffset = 3,   // point3, animatable
  kTint = 4,     // rgb colour
  kLabel = 5,    // string, default "hello"
  kFile = 6,     // file name
  kTarget = 7,   // node
  kOther = 8,    // reference target, sub-animatable
  kWeights = 9,  // float table, animatable, 2 entries of 1
  kNodes = 10,   // node table
  kActive = 11,  // bool, transient, default TRUE
  kWatched = 12, // int with an accessor
  kNames = 13,   // string table
  kOwned = 14,   // reference target held in the owner's reference 1
};

constexpr Class_ID PARAM_TEST_OBJECT_CLASS_ID{0x4B565001, 0x1};

// Records what the accessor was told; readers get the value doubled.
class TestAccessor : public PBAccessor {
public:
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) override;
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
  struct Call {
    ReferenceMaker* owner;
    ParamID id;
    int value;
  };
  std::vector<Call> calls;
};
TestAccessor& TheTestAccessor();

class ParamTestObject : public GeomObject {
public:
  // loading: the block comes from the file.
  explicit ParamTestObject(bool loading = false);

  Class_ID ClassID() override { return PARAM_TEST_OBJECT_CLASS_ID; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"ParamTest"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle t) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  IParamBlock2* pblock() { return pblock_; }
  // Reference 1 holds the owner-held parameter's value.
  std::vector<std::pair<RefMessage, ParamID>> heard;

private:
  IParamBlock2* pblock_ = nullptr;
  ReferenceTarget* spare_ = nullptr;
};

ClassDesc2* GetParamTestObjectDesc();

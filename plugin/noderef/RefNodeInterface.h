// RefNodeInterface: the "RefNode" script mixin of the node records, handed
// out by RefNode::GetInterface for its Interface_ID. One descriptor serves it
// and the record's "RefBase" mixin part.
//
// Function ids: 0 NumRefAnims, 1 GetRefAnim (index: zero-based in the call,
// one-based in scripts; undefined out of range), 2 GetName (the record name),
// 3 SetName (Name: string). An unknown id answers FPS_NO_SUCH_FUNCTION; a
// call without its argument fails with the host's argument-range error.
#pragma once

#include "core/WStr.h"
#include "script/FPInterface.h"

class ReferenceTarget;

class RefNodeInterface : public FPMixinInterface {
public:
  enum FunctionId : FunctionID {
    kNumRefAnims = 0,
    kGetRefAnim = 1,
    kGetName = 2,
    kSetName = 3,
  };

  virtual int NumRefAnims() = 0;
  virtual ReferenceTarget* GetRefAnim(int index) = 0;
  // A copy of the record name.
  virtual MSTR GetName() = 0;
  virtual void SetName(const MSTR& name) = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the RefNode class descriptor.
FPInterfaceDesc* GetRefNodeInterfaceDesc();

// RefBaseInterface: the "RefBase" script mixin of every scene-object record,
// handed out by RefBase::GetInterface for its Interface_ID. Scripts count a
// record's RefAnim entries and reach each one through it.
//
// Function ids: 0 NumRefAnims, 1 GetRefAnim (index: a plain, zero-based int).
// An unknown id answers FPS_NO_SUCH_FUNCTION; a call without its argument
// fails with the host's argument-range error.
#pragma once

#include "script/FPInterface.h"

class ReferenceTarget;

class RefBaseInterface : public FPMixinInterface {
public:
  enum FunctionId : FunctionID {
    kNumRefAnims = 0,
    kGetRefAnim = 1,
  };

  FPInterfaceDesc* GetDesc() override;

  // Number of table entries.
  virtual int NumRefAnims() = 0;
  // The RefAnim at that table position; null when index is negative or past
  // the table (or the entry is empty).
  virtual ReferenceTarget* GetRefAnim(int index) = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the RefBase class descriptor.
FPInterfaceDesc* GetRefBaseInterfaceDesc();

// KelvaronsHelperInterface: the "KelvaronsHelper" script mixin of every helper,
// handed out by KelvaronsHelper::GetInterface for its Interface_ID, so that
// scripts (`$House_Ref.Reload()`) and the manager window drive one reference.
// The operations are the helper's own (KelvaronsHelper implements every one);
// the dispatch only converts arguments and results.
//
// Indexes are zero-based here and one-based in scripts (the host converts
// them). A call with fewer arguments than its function declares raises the
// host's argument-range error; an unknown fid answers FPS_NO_SUCH_FUNCTION.
#pragma once

#include "scene/Interface.h"
#include "script/FPInterface.h"

class ReferenceTarget;

class KelvaronsHelperInterface : public FPMixinInterface {
public:
  enum FunctionId : FunctionID {
    kReload = 0,
    kUnload = 1,
    kMerge = 2,
    kDismiss = 3,
    kReset = 4,
    kPrintData = 5,
    kAction = 6,
    kNumRefNodes = 7,
    kGetRefNode = 8,
    kNumRefMaterials = 9,
    kGetRefMaterial = 10,
    kGetNodes = 11,
    kShowDupNames = 12,
    kOverwrite = 13,
    kSaveAs = 14,
  };

  FPInterfaceDesc* GetDesc() override;

  // The operations, in the mixin's order. Each reports its own failures.
  virtual int Reload() = 0;
  virtual int Unload() = 0;
  virtual int Merge() = 0;
  virtual int Dismiss() = 0;
  virtual int Reset() = 0;
  virtual int Overwrite() = 0;
  virtual int SaveAs(const MCHAR* fileName) = 0;
  virtual void PrintData(int mode) = 0;
  virtual int Action(int index, ReferenceTarget* ref) = 0;
  virtual int NumRefNodes() = 0;
  // The record at a zero-based index, or null outside the table.
  virtual ReferenceTarget* GetRefNode(int index) = 0;
  virtual int NumRefMaterials() = 0;
  virtual ReferenceTarget* GetRefMaterial(int index) = 0;
  // The nodes the node records stand for, in record order.
  virtual INodeTab GetNodes() = 0;
  virtual void ShowDupNames() = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the helper's class descriptor.
FPInterfaceDesc* GetKelvaronsHelperInterfaceDesc();
// Makes the descriptor for cd on the first call (the class descriptor does,
// when it is made) and answers it on every call.
FPInterfaceDesc* MakeKelvaronsHelperInterfaceDesc(ClassDesc* cd);

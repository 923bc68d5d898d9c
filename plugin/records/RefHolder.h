// RefHolder: a hidden geometric object that keeps any number of scene objects
// referenced, so that the host neither deletes them nor leaves them out of a
// saved scene while nothing else points at them (material-editor slots during
// a batch, content parked by a scene save, actions during a duplicate). Its
// owner fills the slots with ReplaceReference; deleting the holder releases
// them all. The "RefHolder" script mixin sizes the table.
#pragma once

#include "entry/ClassIds.h"
#include "objects/GeomObject.h"
#include "plugins/ClassDesc.h"
#include "script/FPInterface.h"

// The "RefHolder" mixin (Interface_ID = the class's Class_ID). Function 0
// SetNumRefs (NumRefs: int). A call without its argument raises the host's
// argument-range error; a negative count raises an error naming the function
// and the count, and changes nothing.
class RefHolderInterface : public FPMixinInterface {
public:
  enum FunctionId : FunctionID { kSetNumRefs = 0 };

  FPInterfaceDesc* GetDesc() override;
  virtual void SetNumRefs(int numRefs) = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The mixin's descriptor, bound to the RefHolder class descriptor.
FPInterfaceDesc* GetRefHolderInterfaceDesc();

class RefHolder : public GeomObject, public RefHolderInterface {
public:
  // An empty table (the descriptor's Create and Clone).
  RefHolder() = default;
  // numRefs empty slots.
  explicit RefHolder(int numRefs);

  Class_ID ClassID() override { return REFHOLDER_CLASS_ID; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  // Sets the table's length; new slots are null. Slots that leave the table
  // release their targets first, so a held object that nothing else
  // references is deleted (kept by the undo record while the hold is active:
  // undo brings back the slots and their targets). A negative count is taken
  // as 0.
  void SetNumRefs(int numRefs) override;

  int NumRefs() override { return refs_.Count(); }
  // Null at or past the end.
  RefTargetHandle GetReference(int i) override;
  // Ignored at or past the end.
  void SetReference(int i, RefTargetHandle rtarg) override;

  // Chunk 0: the slot count (32-bit int); the targets are the reference
  // system's. Load answers IO_ERROR for a short or negative count, and for
  // one above kMaxLoadedSlots, which no scene holds: a damaged count must
  // not make the host allocate gigabytes.
  static constexpr int kMaxLoadedSlots = 1 << 20;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // The same number of slots, each holding the remap's clone of the source
  // slot's target (shared targets stay shared).
  ReferenceTarget* Clone(RemapDir& remap) override;

  using GeomObject::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;

  // Shows nothing and reacts to nothing.
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Object"; }
  int IsRenderable() override { return 0; }
  BOOL HasUVW() override { return TRUE; }
  void SetGenUVW(BOOL /*sw*/) override {}
  using GeomObject::HasUVW;
  using GeomObject::SetGenUVW;
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

private:
  friend class RefHolderCountRestore;
  // Releases the slots from numRefs on and sets the length (no undo record).
  void ResizeTable(int numRefs);

  Tab<ReferenceTarget*> refs_;
};

ClassDesc2* GetRefHolderDesc();

// RefAnimXRef: the record kind that follows an object, controller or
// material that is itself an external reference of the host. It keeps the
// external reference's source file and item, its proxy file and item, its
// proxy display and render switches and its use-local switch, read whenever
// reference 0 is set while the record is not Modified. A Collect that finds
// any of them changed makes the record Modified (the generic re-apply then
// keeps the local external-reference object at each reload); from then on
// the kept values stay as they were.
//
// Every re-apply registers the record with its helper; at the end of the
// load, an item that waits for an update asks the host's
// external-reference manager to update its waiting items.
//
// A missing interface of the object leaves its fields empty and never counts
// as a difference. Change messages are not read: changes are found by
// Collect.
//
// Persistence: the base chunks only; the kept values are not saved.
#pragma once

#include "records/RefAnim.h"

class RefAnimXRef : public RefAnim {
public:
  // The kept values.
  struct Fields {
    MSTR fileName;
    MSTR itemName;
    MSTR proxyFileName;
    MSTR proxyItemName;
    int displayProxy = 0;
    int renderProxy = 0;
    int useLocal = 0;
  };

  Class_ID ClassID() override { return kClassID; }
  // Reference 0 set: the fields are read again (unless Modified).
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The fields are not copied: the copy reads them when its reference 0 is
  // set.
  ReferenceTarget* Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  const Fields& GetFields() const { return fields_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30031);

private:
  void Snapshot();
  void CompareFields();

  Fields fields_;
};

ClassDesc2* GetRefAnimXRefDesc();

// RefAnimPointMod: the record kind that follows a modifier that keeps
// per-point local data. It detects edits like an editable object and keeps a
// Modified modifier like the modifier record, always in a carrier (reference
// 1) with the stack's own ModContext, local data and all; it keeps no
// ModContext of its own.
#pragma once

#include "handlers/objects/RefAnimPointObj.h"

struct NotifyInfo;

class RefAnimPointMod : public RefAnimPointObj {
public:
  RefAnimPointMod() = default;
  // Unregisters a pending post-save callback.
  ~RefAnimPointMod() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The modifier while Modified or LocDep; the carrier while Modified.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Carries a Modified modifier away before an unload, a pre-save or a
  // duplicate.
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void ReleaseExtraRefs() override;

  ReferenceTarget* GetCarrier() { return carrier_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x10012);

private:
  static void PostSaveProc(void* param, NotifyInfo* info);

  ReferenceTarget* carrier_ = nullptr;
};

ClassDesc2* GetRefAnimPointModDesc();

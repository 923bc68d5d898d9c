// RefAnimWithRefsMod: the record kind that follows a modifier with references
// or sub-animatables of its own. It tells the modifier's own edits from
// changes passing through it as RefAnimWithRefs does, and keeps a Modified
// modifier through an unload, a scene save and a duplicate as RefAnimMod does
// (KeptModifier), its carrier being the reference after the mirrored ones
// (n + 1) and its kept ModContext going into chunk 0xD1B after 0x2A.
#pragma once

#include "handlers/objects/KeptModifier.h"
#include "handlers/objects/RefAnimWithRefs.h"

struct NotifyInfo;

class RefAnimWithRefsMod : public RefAnimWithRefs {
public:
  static constexpr USHORT kModContextChunk = 0xD1B;

  RefAnimWithRefsMod() = default;
  // Unregisters a pending post-save callback, so a record deleted before the
  // save ends is never called back.
  ~RefAnimWithRefsMod() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The carrier while Modified; the rest as RefAnimWithRefs.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  IOResult Save(ISave* isave) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  BOOL IsExactKind() override;
  void Collect(Animatable* root) override;
  // A Modified record re-links its kept modifier; any other is re-applied
  // as a plain record, so that local objects that use the merged modifier
  // (LocDep: a local stack instancing it) move to the fresh one.
  void Override(Animatable* root) override;
  void ReleaseExtraRefs() override;
  IOResult LoadChunk(ILoad* iload) override;

  ModContext* GetKeptModContext() { return kept_.Get(); }
  ReferenceTarget* GetCarrier() { return carrier_; }
  int CarrierIndex() const { return extraRefs.Count() + 1; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30015);

private:
  // Drops the carrier once the scene file holds it; runs once per
  // registration.
  static void PostSaveProc(void* param, NotifyInfo* info);

  KeptModifier kept_;
  ReferenceTarget* carrier_ = nullptr;
};

ClassDesc2* GetRefAnimWithRefsModDesc();

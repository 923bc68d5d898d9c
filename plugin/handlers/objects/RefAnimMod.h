// RefAnimMod: the record kind that follows a modifier and keeps a locally
// edited one across a reload, a scene save and a duplicate, and the base of
// the modifier kinds that detect their edits in their own way (cloth, linked
// transform, skin, morph).
//
// A Modified record keeps its modifier alive through the unload (KeptModifier)
// in a carrier at reference 1, or with a copy of the ModContext's transform
// and box saved in chunk 0x933. After the reload the kept modifier takes the
// freshly merged one's place in the new stack.
#pragma once

#include "handlers/objects/KeptModifier.h"
#include "records/RefAnim.h"

struct NotifyInfo;

class RefAnimMod : public RefAnim {
public:
  // The kept ModContext in the scene file: the transform as it lies in memory
  // (52 bytes), then the box (24 bytes).
  static constexpr USHORT kModContextChunk = 0x933;

  RefAnimMod() = default;
  // Unregisters a pending post-save callback, so a record deleted before the
  // save ends is never called back; frees the kept ModContext.
  ~RefAnimMod() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The modifier while Modified or LocDep; the carrier while Modified.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  IOResult Save(ISave* isave) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // The base copy, then the clone's carrier (through the remap) and a copy of
  // the kept ModContext.
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  // The LocDep bit alone (mask 4) never changes on these records: the kept
  // modifier is the record's own business, not the local scene's.
  void SetFlag(int mask, BOOL on, BOOL undoable) override;
  BOOL IsExactKind() override;
  // Keeps a Modified modifier before an unload, a pre-save or a duplicate.
  void Collect(Animatable* root) override;
  // Re-links the kept modifier into the fresh stack, then drops the carrier.
  void Override(Animatable* root) override;
  void ReleaseExtraRefs() override;
  IOResult LoadChunk(ILoad* iload) override;

  // The kept ModContext (null when none); the record owns it.
  ModContext* GetKeptModContext() { return kept_.Get(); }
  // The carrier (reference 1), or null.
  ReferenceTarget* GetCarrier() { return carrier_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30014);

protected:
  // Drops the carrier once the scene file holds it; runs once per
  // registration.
  static void PostSaveProc(void* param, NotifyInfo* info);

private:
  KeptModifier kept_;
  ReferenceTarget* carrier_ = nullptr;
};

ClassDesc2* GetRefAnimModDesc();

// RefAnimIndepRefs: the record kind that follows an object whose own data the
// user may edit locally while the targets it references (its parameter
// blocks, its sub-animatables, targets that others use too) follow the
// referenced file.
//
// The record mirrors every reference of the object, in order, as its
// references 1..n (weak), each flagged independent or private (Capture). It
// tells three situations apart:
// - the object references other targets than before: Modified, and the
//   whole local object goes back after a reload;
// - the object changed in itself with the same references: Toggled, and
//   after a reload the local object stays but takes the fresh object's
//   independent references;
// - a change relayed from an independent reference: ignored once.
// A private reference's change passes on as the object's own.
//
// Persistence: 0x29 the base chunks, 0x2A the number of mirrored references,
// then one 0x2B per reference with its flag. A count the file cannot hold
// fails the load; a failed load leaves no mirror. A reference without a
// flag (fewer 0x2B chunks than references) counts as private.
#pragma once

#include "records/RefAnim.h"

class RefAnimIndepRefs : public RefAnim {
public:
  static constexpr USHORT kMirrorCountChunk = 0x2A;
  static constexpr USHORT kIndependentChunk = 0x2B;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;

  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The tracked object only, and only while Modified, Toggled or LocDep.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The base bind, then the mirror of the tracked object.
  void SetAnim(ReferenceTarget* anim) override;
  // The base collect, then CompareRefs.
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;

  // Mirrors the tracked object's references and decides their flags.
  void Capture();
  // 0 when the object still references exactly the mirrored targets; else
  // Modified (undoable) and 1.
  int CompareRefs();

  int NumMirrored() const { return mirrorRefs.Count(); }
  // Whether mirrored reference i (0-based) is independent.
  bool IsIndependent(int i) const;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30006);

private:
  void Watch(RefTargetHandle from, PartID partID, RefMessage message);
  // The fresh object takes over: its independent references go to the local
  // one, which then takes the fresh one's place.
  void TakeIndependentRefs(ReferenceTarget* local, ReferenceTarget* fresh);
  void DropMirror();

  Tab<ReferenceTarget*> mirrorRefs;
  Tab<int> refIsIndependent;
  // An independent reference changed: the object's next change is its relay.
  int subRefChanged = 0;
};

ClassDesc2* GetRefAnimIndepRefsDesc();

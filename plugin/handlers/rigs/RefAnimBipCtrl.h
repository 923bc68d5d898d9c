// RefAnimBipCtrl: the record kind that follows the transform controller of
// one biped part (Class_ID (0x9154, 0)). The rig's animation goes through
// the rig's record (RefAnimBip); this record follows its part only while the
// part has no keys: it keeps the part's parent-relative rotation (and a
// prop's position), notices local changes of them, and sets them again on
// the reloaded rig in the PostOverride pass. It links to the rig's record
// (reference 1) and passes the rig's mixer edits on to it.
//
// Persistence: 0x29 the base chunks, 0x2A the rotation (x, y, z, w), 0x2B the
// position (3 floats). A record loaded without 0x2B takes its position from
// the scene at its first SetAnim.
#pragma once

#include "core/Point3.h"
#include "core/Quat.h"
#include "records/RefAnim.h"

class RefAnimBipCtrl : public RefAnim {
public:
  static constexpr USHORT kRotationChunk = 0x2A;
  static constexpr USHORT kPositionChunk = 0x2B;

  RefAnimBipCtrl() = default;
  ~RefAnimBipCtrl() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL CanTransferReference(int) override { return FALSE; }
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Base clone and the kept rotation and position.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds, registers for the PostOverride pass and captures.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override;

  const Quat& GetLocalRotation() const { return localRotation_; }
  const Point3& GetLocalPosition() const { return localPosition_; }
  bool IsProp() const { return isProp_ != 0; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30039);

private:
  RefTargetHandle rigRecord_ = nullptr;
  Quat localRotation_;
  Point3 localPosition_;
  int positionStored_ = 1;
  int isProp_ = 0;
};

ClassDesc2* GetRefAnimBipCtrlDesc();

// RefAnimCam: the record kind that follows a camera object. For the host's
// standard cameras it keeps six switches (an override mask and the user's
// values); for every camera it keeps which viewports look through the
// camera's node and follows the node's LookAt target by name. After a
// reload a Modified record writes its masked switches onto the fresh camera
// and points its viewports at it.
//
// Undo: a change of the camera's type is learnt with undo records (undoing
// the type change clears the override again); the five other switches are
// learnt without, so an undone switch stays overridden with the value the
// user had set.
//
// Persistence: 0x29 the base chunks, 0x2A override mask and value bits (one
// byte each), 0x2B the viewport mask (one byte). The target name and the
// standard-camera flag are not saved: both are read again from the scene.
#pragma once

#include "records/RefAnim.h"

#include <optional>

class RefAnimCam : public RefAnim {
public:
  // The switches, as the mask and value bits name them.
  enum Setting : BYTE {
    Ortho = 0x01,
    Targeted = 0x02,
    ConeDisplay = 0x04,
    HorizonDisplay = 0x08,
    RangeDisplay = 0x10,
    ManualClip = 0x20,
  };
  static constexpr USHORT kSettingsChunk = 0x2A;
  static constexpr USHORT kViewportChunk = 0x2B;

  Class_ID ClassID() override { return kClassID; }
  // Reference 0 set to a camera: the switches' values (without undo) and the
  // target name are read from it.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The copy keeps the mask and values; views and target start empty.
  ReferenceTarget* Clone(RemapDir& remap) override;

  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  BYTE GetOverrideMask() const { return mask_; }
  BYTE GetValueBits() const { return values_; }
  BYTE GetViewportMask() const { return viewports_; }
  const std::optional<MSTR>& GetTargetName() const { return targetName_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0xB002C);

private:
  // The standard camera's switches as value bits.
  static BYTE ReadSettings(Animatable* camera);
  void UpdateTargetName();
  // Compares the switches with the kept values after a change of them.
  void CompareSettings(Animatable* camera);
  // Writes the masked switches onto camera.
  void WriteSettings(Animatable* camera);

  BYTE mask_ = 0;
  BYTE values_ = 0;
  std::optional<MSTR> targetName_;
  int standard_ = 0;
  BYTE viewports_ = 0;
};

ClassDesc2* GetRefAnimCamDesc();

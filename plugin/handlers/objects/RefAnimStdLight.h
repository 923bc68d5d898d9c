// RefAnimStdLight: the record kind that follows a light object. For the
// supported light classes (IsSupportedLightClass) it keeps fourteen switches,
// the light type, the decay type and the shadow generator; for every light
// it keeps the include/exclude list, which viewports look through the
// light's node (spotlight views) and the node's LookAt target by name.
// Changed settings are marked in an override mask; after a reload a
// Modified record writes the masked ones onto the fresh light and takes the
// others from it.
//
// Undo: the mask bits of the switches, the type, the global shadow switch
// and the shadow generator are learnt with undo records (an undone switch
// follows the file again), their kept values without; the decay type and
// the include/exclude list are learnt without undo records.
//
// The kept include/exclude nodes are held by handle (a node deleted since
// reads as an empty entry). They are not saved: after a load they are read
// again from the light once the file's references are restored, so that a
// reopened light's unchanged list is not taken for a local edit.
//
// Persistence: 0x29 the base chunks, 0x2A the override mask, 0x2B the value
// bits, 0x2C kept light and decay type, 0x2E the light flag, 0x2F the target
// name (only when one is held), 0x30 the viewport mask. Reference 1 is the
// kept shadow generator.
#pragma once

#include "records/RefAnim.h"

#include <optional>
#include <vector>

class GenLight;

class RefAnimStdLight : public RefAnim {
public:
  // Mask bits beyond the fourteen switches (value bits 0x1-0x2000).
  static constexpr DWORD kTypeBit = 0x4000;
  static constexpr DWORD kDecayBit = 0x8000;
  static constexpr DWORD kShadowGeneratorBit = 0x10000;
  static constexpr DWORD kExclusionBit = 0x20000;
  static constexpr DWORD kGlobalShadowBit = 0x4;

  static constexpr USHORT kMaskChunk = 0x2A;
  static constexpr USHORT kValueChunk = 0x2B;
  static constexpr USHORT kTypesChunk = 0x2C;
  static constexpr USHORT kLightFlagChunk = 0x2E;
  static constexpr USHORT kTargetNameChunk = 0x2F;
  static constexpr USHORT kViewportChunk = 0x30;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  // Also reads the include/exclude list again once the file is loaded.
  IOResult Load(ILoad* iload) override;
  // The copy keeps mask, values, types and shadow generator; list, target,
  // light flag and views start empty.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds the record and takes everything it keeps from the light.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  DWORD GetOverrideMask() const { return mask_; }
  DWORD GetValueBits() const { return values_; }
  int GetKeptType() const { return type_; }
  int GetKeptDecay() const { return decay_; }
  BYTE GetViewportMask() const { return viewports_; }
  const std::optional<MSTR>& GetTargetName() const { return targetName_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0011);

private:
  GenLight* Light();
  // The settings kept, read from a supported light (values without undo
  // records).
  void Snapshot();
  // The include/exclude flags and nodes, read from the light when it has a
  // list.
  void ReadExclusions();
  void UpdateTargetName();
  void CompareProperties();
  void CompareShadowFlag();
  void CompareMapRef();
  void CompareExclusions();
  // Marks mask bit after a difference: the bit and Modified with undo
  // records when hold is set.
  void Mark(DWORD bit, int hold);
  // Writes what the mask keeps onto light and takes the rest from it.
  void WriteSettings(GenLight& light);

  DWORD mask_ = 0;
  DWORD values_ = 0;
  int type_ = 0;
  int decay_ = 0;
  ReferenceTarget* shadow_ = nullptr;
  BYTE exclFlags_ = 0;
  std::vector<AnimHandle> exclNodes_;
  std::optional<MSTR> targetName_;
  int lightFlag_ = 0;
  BYTE viewports_ = 0;
};

ClassDesc2* GetRefAnimStdLightDesc();

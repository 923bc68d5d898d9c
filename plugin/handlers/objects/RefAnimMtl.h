// RefAnimMtl: the record kind that follows a material inside a referenced
// material tree. It keeps the material's name, nine material-editor and
// viewport settings and the map shown in the viewport, learns which of them
// the user changed locally (the override mask), and after a reload writes
// exactly those onto the freshly merged material; the others follow the
// file.
//
// How changes are learnt: the viewport map and renames by message while
// Idle (part id 0x40 of REFMSG_CHANGE, REFMSG_NODE_NAMECHANGE); the other
// settings send no message and are compared at Collect. A block change the
// material passes on is not this record's business (the block has its own
// record), so it never marks the record Modified.
//
// Persistence: 0x29 the base chunks, 0x2A the kept name, 0x2B six bytes
// (mask, value bits, sample type, sample UV tiling, G-buffer id byte). The
// kept viewport map is reference 1, saved by the reference system.
//
// Hazards: the kept viewport map is real only while Toggled; the kept
// G-buffer id is the id's low byte, and ids are compared by low byte.
#pragma once

#include "records/RefAnim.h"

class Mtl;
class MtlBase;

class RefAnimMtl : public RefAnim {
public:
  static constexpr USHORT kNameChunk = 0x2A;
  static constexpr USHORT kSettingsChunk = 0x2B;

  // The override mask bits, in the order every operation visits them.
  enum Setting : USHORT {
    SampleType = 0x001,
    Backlight = 0x002,
    Background = 0x004,
    SampleUVTiling = 0x008,
    VideoColorCheck = 0x010,
    GBufferId = 0x020,
    ActiveMap = 0x040,
    HardwareDisplay = 0x080,
    HdEnabled = 0x100,
    MtlDisplay = 0x400,
  };

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The kept viewport map while Toggled; the RefAnim rule for the material.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The kept name and viewport map (the remap's clone) are copied; the
  // mask and the kept values are not, so the clone's next re-apply takes
  // every setting from its material.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds and captures the name and every setting.
  void SetAnim(ReferenceTarget* anim) override;
  // Clears the re-activation flag, then compares the settings.
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  // Shows the kept viewport map (or hides the shown one) once the load is
  // done, and re-activates it for the rest of the load.
  void PostOverride() override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  // Read access for reports and tests.
  USHORT GetMask() const { return mask_; }
  const MSTR& GetKeptName() const { return name_; }
  MtlBase* GetKeptMap() const { return viewportMap_; }
  // The kept value of one setting (0 or 1 for a switch; ActiveMap: whether
  // a map is kept).
  int GetKeptValue(Setting setting) const;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001A);

private:
  Mtl* GetMaterial();
  // Reference 1 := the material's viewport map, and every other setting.
  void Capture(Mtl* mtl);
  // Finds the settings the user changed since the last capture.
  void CompareSettings();
  void ReactivateTexmap();
  int ReadSetting(Mtl* mtl, Setting setting) const;
  void WriteSetting(Mtl* mtl, Setting setting) const;
  void KeepSetting(Setting setting, int value);

  int reactivate_ = 0;
  USHORT mask_ = 0;
  BYTE values_ = 0;
  BYTE sampleType_ = 0;
  BYTE sampleUVTiling_ = 0;
  BYTE gbufID_ = 0;
  MSTR name_;
  MtlBase* viewportMap_ = nullptr;
};

ClassDesc2* GetRefAnimMtlDesc();

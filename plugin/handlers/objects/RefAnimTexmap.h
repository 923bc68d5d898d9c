// RefAnimTexmap: the record kind that follows a texture map inside a referenced
// material tree. It keeps the map's name (Renamed, learnt by message while
// Idle) and the low byte of its G-buffer id (Toggled, compared at Collect),
// and writes a locally changed one onto the reloaded map. Two map classes
// report edits that make the whole record Modified, so that the generic
// re-apply keeps the local map.
//
// Persistence: 0x29 the base chunks, 0x2A the kept name, 0x2B the id byte.
#pragma once

#include "params/ParamType.h"
#include "records/RefAnim.h"

class RefAnimTexmap : public RefAnim {
public:
  static constexpr USHORT kNameChunk = 0x2A;
  static constexpr USHORT kGBufIDChunk = 0x2B;
  // The message a map of kEditedMapClass sends when it was edited.
  static constexpr RefMessage kMapEditedMessage = 0x13664851;
  static constexpr Class_ID kEditedMapClass{0x7F9A7B9D, 0x6FCDF00D};
  // A map of this class is edited when parameter kWatchedParam of its
  // block 0 changes.
  static constexpr Class_ID kWatchedBlockMapClass{0x8884FF06, 0x9FF5B675};
  static constexpr ParamID kWatchedParam = 2;

  Class_ID ClassID() override { return kClassID; }
  // Real while Modified, Replaced or LocDep: a map made Modified by its
  // edit must outlive the unload of its material for the re-apply to put
  // it back.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The kept name and id are copied with the base record.
  ReferenceTarget* Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  // Finds a changed id (Toggled).
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetTypeName(MSTR& text) override;

  const MSTR& GetKeptName() const { return name_; }
  BYTE GetKeptID() const { return gbufID_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001B);

private:
  MSTR name_;
  BYTE gbufID_ = 0;
};

ClassDesc2* GetRefAnimTexmapDesc();

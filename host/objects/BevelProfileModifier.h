// The host's bevel-profile modifier (object-space, Class_ID (0x7A4202D0,
// 0x11961722)) and its data objects. Reference 0 is its parameter block
// ("amount" float, id 0; "editProfile" int, id 6: whether the profile's
// points are edited in the modifier); references 1 to 3 are data objects:
// 1 the profile, 2 the outline, 3 the sections. Only the block is a
// sub-animatable. The stand-in bevels no geometry.
//
// A data object holds a list of values. Changing them is undoable and tells
// its dependents REFMSG_CHANGE with part id kBevelDataPart; the modifier
// passes its references' messages on to its own dependents. Replacing a
// data object is undoable (ReplaceReference).
//
// Scripts make them with `bevelProfile` (a modifier, keywords set block
// parameters by name) and `bevelProfileData values:#(...)`, reach the data
// objects as the modifier's `.profile`, `.outline` and `.sections` (each
// may be set to another data object) and a data object's `.values`.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"

#include <vector>

constexpr Class_ID BEVEL_PROFILE_CLASS_ID{0x7A4202D0, 0x11961722};
constexpr Class_ID BEVEL_PROFILE_DATA_CLASS_ID{0x48537410, 0x00000001};
constexpr PartID kBevelDataPart = 0x800037FF;

class BevelProfileData : public ReferenceTarget {
public:
  static constexpr USHORT kValuesChunk = 0x0630;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BEVEL_PROFILE_DATA_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const std::vector<float>& GetValues() const { return values_; }
  // Undoable; tells the dependents when the values change.
  void SetValues(const std::vector<float>& values);

private:
  void Put(const std::vector<float>& values);

  std::vector<float> values_;
};

class BevelProfileModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kAmount = 0, kEditProfile = 6 };
  enum DataRefs : int { kProfileRef = 1, kOutlineRef = 2, kSectionsRef = 3 };

  // loading: no block and no data objects (the scene reader restores them).
  explicit BevelProfileModifier(BOOL loading = FALSE);

  Class_ID ClassID() override { return BEVEL_PROFILE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  int NumRefs() override { return 4; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;

private:
  ReferenceTarget* data_[3] = {};
};

// ExtraDataAttrib: the host's built-in custom attribute "Extra Data", a set
// of user values any animatable can carry in its custom-attribute container,
// kept in the attribute's own parameter block (reference 0): "weight"
// (float, animatable) and "notes" (string). Scripts add it with
// `custAttributes.add obj ExtraData`.
#pragma once

#include "CustAttrib.h"
#include "ParamBlockOwner.h"

constexpr Class_ID EXTRA_DATA_ATTRIB_CLASS_ID{0x48535456, 0x00000001};

class ExtraDataAttrib : public ParamBlockOwner<CustAttrib> {
public:
  enum ParamIDs : ParamID { kWeight = 0, kNotes = 1 };

  // loading: no block (the scene reader restores it).
  explicit ExtraDataAttrib(BOOL loading = FALSE);

  Class_ID ClassID() override { return EXTRA_DATA_ATTRIB_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  const MCHAR* GetName(bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

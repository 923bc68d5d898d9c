// TableDataAttrib: the host's built-in custom attribute "Table Data", a
// table of user numbers any animatable can carry in its custom-attribute
// container, kept in the attribute's own parameter block (reference 0):
// "values" (a float table, three entries to start with). Scripts add it with
// `custAttributes.add obj TableData`.
#pragma once

#include "CustAttrib.h"
#include "ParamBlockOwner.h"

constexpr Class_ID TABLE_DATA_ATTRIB_CLASS_ID{0x48535457, 0x00000001};

class TableDataAttrib : public ParamBlockOwner<CustAttrib> {
public:
  enum ParamIDs : ParamID { kValues = 0 };

  // loading: no block (the scene reader restores it).
  explicit TableDataAttrib(BOOL loading = FALSE);

  Class_ID ClassID() override { return TABLE_DATA_ATTRIB_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  const MCHAR* GetName(bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

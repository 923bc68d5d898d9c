// DefinedDataAttrib: a custom attribute "Defined Data" made from a
// definition that scripts may redefine (`custAttributes.redefine
// DefinedData`): every live attribute of the class then tells its
// dependents with REFMSG_CUSTATTRIB_REDEFINED (0x271), since it changed as a
// whole. It keeps "level" (float, animatable) in its own parameter block,
// and refuses to be copied (CanCopyAnim). Scripts add it with
// `custAttributes.add obj DefinedData`.
#pragma once

#include "CustAttrib.h"
#include "ParamBlockOwner.h"

constexpr Class_ID DEFINED_DATA_ATTRIB_CLASS_ID{0x48535458, 0x00000001};
constexpr RefMessage REFMSG_CUSTATTRIB_REDEFINED = 0x271;

class DefinedDataAttrib : public ParamBlockOwner<CustAttrib> {
public:
  enum ParamIDs : ParamID { kLevel = 0 };

  // loading: no block (the scene reader restores it).
  explicit DefinedDataAttrib(BOOL loading = FALSE);
  ~DefinedDataAttrib() override;

  Class_ID ClassID() override { return DEFINED_DATA_ATTRIB_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  const MCHAR* GetName(bool localized = true) override;
  BOOL CanCopyAnim() override { return FALSE; }
  ReferenceTarget* Clone(RemapDir& remap) override;

  // The definition changed: every live attribute of the class sends
  // REFMSG_CUSTATTRIB_REDEFINED to its dependents.
  static void Redefine();
};

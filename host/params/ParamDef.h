// ParamDef: the definition of one parameter of a parameter block: its id,
// internal (scripting) name, type, flags, default and range. Descriptors are
// written as lists of these:
//   ParamDef(kHeight, L"height", TYPE_FLOAT, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f)
#pragma once

#include "PB2Value.h"
#include "ParamType.h"

#include <initializer_list>
#include <vector>

class PBAccessor;

class ParamDef {
public:
  ParamDef(ParamID id, const MCHAR* intName, ParamType2 type, int flags = 0);

  ParamID ID;
  // The name scripts use (`$Box001.height`); may be empty.
  MSTR int_name;
  ParamType2 type;
  int flags;
  // String-table id of the name shown to users; 0 for none.
  StringResID local_name = 0;
  PB2Value def;
  // Float and int values are clamped into the range when set.
  bool has_range = false;
  PB2Value range_low;
  PB2Value range_high;
  PBAccessor* accessor = nullptr;
  // P_OWNERS_REF: the owner's reference slot that holds the value.
  int refno = -1;
  // Table parameters: the number of entries a new block starts with.
  int tab_size = 0;
  // File-name parameters: the kind of asset the file is
  // (MaxSDK::AssetManagement::AssetType; kOtherAsset 0 by default), which
  // IParamBlock2::GetAssetUser hands out.
  int assetTypeID = 0;

  // Builders. A number sets both the float and the int member, so either
  // form suits int, bool and float parameters alike.
  ParamDef& Default(float v);
  ParamDef& Default(double v) { return Default(static_cast<float>(v)); }
  ParamDef& Default(int v);
  ParamDef& Default(const Point3& v);
  ParamDef& Default(const Color& v) { return Default(Point3(v)); }
  ParamDef& Default(const MCHAR* v);
  ParamDef& Range(float low, float high);
  ParamDef& Range(double low, double high) { return Range(static_cast<float>(low), static_cast<float>(high)); }
  ParamDef& Range(int low, int high);
  ParamDef& Accessor(PBAccessor* a);
  ParamDef& LocalName(StringResID id);
  ParamDef& TabSize(int n);
  // Makes the value one of the owner's references (P_OWNERS_REF).
  ParamDef& OwnersRef(int refNum);
  // The asset type of a file-name parameter (defined in assets/ParamBlockAssets.cpp).
  ParamDef& AssetTypeID(int type);

  // The rollout control a parameter map binds to the value (ParamMap2.h):
  // none, a check box (bool), an edit box (text) or radio buttons (int: the
  // value is the index of the button in ctrl_ids). Defined with the maps.
  enum class UiControl { None, CheckBox, EditBox, RadioButtons };
  UiControl ui = UiControl::None;
  std::vector<int> ctrl_ids;
  ParamDef& CheckBox(int controlId);
  ParamDef& EditBox(int controlId);
  ParamDef& RadioButtons(std::initializer_list<int> controlIds);
};

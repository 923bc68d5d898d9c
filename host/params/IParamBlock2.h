// IParamBlock2: a block of typed, named parameters that an object, modifier,
// controller or custom attribute keeps its values in, described by a
// ParamBlockDesc2. Parameters are addressed by ParamID (index order is the
// descriptor's); table parameters (type with TYPE_TAB) hold Count entries
// addressed by tabIndex.
//
// The block is a ReferenceTarget. Its references are, parameter by parameter
// in index order and entry by entry, the controllers of animatable
// parameters and the values of reference-target parameters (P_OWNERS_REF
// values live in the owner instead), so the slot layout changes when a table
// is resized. Its sub-animatables are the entries of parameters that are
// animatable or P_SUBANIM, named by the internal name (a table entry by the
// name and its index, "name 0").
//
// Every change is undoable while the hold is on (reference values through
// ReplaceReference), is remembered as the last notified parameter, and is
// told to the dependents (the owner first of all) with REFMSG_CHANGE; a
// change of a table's entry count is followed by
// REFMSG_SUBANIM_STRUCTURE_CHANGED.
//
// The owner is the object the block was made for. A block made without one
// (read from a file, or copied) takes as owner the first maker of its
// descriptor's class that references it, and loses an owner that stops
// referencing it.
//
// Values with a controller are read from and written to the controller at
// time t. Setting an animatable parameter without a controller while
// animation is on (Animating) first gives it its default key controller,
// holding the old value at time 0, so the new value becomes a key at t.
#pragma once

#include "ParamBlockDesc2.h"
#include "core/Matrix3.h"
#include "core/Point2.h"
#include "refs/ReferenceTarget.h"

class Control;
class INode;
class PBBitmap;

constexpr Class_ID PARAM_BLOCK2_CLASS_ID_HOST{0x48535501, 0x00000001};

namespace MaxSDK::AssetManagement {
class AssetUser;
}

// The interface query (Animatable::GetInterface by number) that parameter
// blocks answer with themselves: the cheap test of whether a target is one.
constexpr ULONG I_PARAMBLOCK2 = 0x1030;

class IParamBlock2 : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  using ReferenceTarget::GetInterface;
  void* GetInterface(ULONG id) override { return id == I_PARAMBLOCK2 ? this : ReferenceTarget::GetInterface(id); }
  Class_ID ClassID() override { return PARAM_BLOCK2_CLASS_ID_HOST; }

  virtual BlockID ID() = 0;
  // Null for a block read from a file whose class is unknown.
  virtual ParamBlockDesc2* GetDesc() = 0;
  // Plain pointer, not a reference; null when the block has no owner.
  virtual ReferenceMaker* GetOwner() = 0;

  virtual int NumParams() = 0;
  // -1 for an index outside the parameters.
  virtual ParamID IndextoID(int index) = 0;
  // -1 for an unknown id.
  virtual int IDtoIndex(ParamID id) = 0;
  // Throws MAXException for an unknown id.
  virtual ParamDef& GetParamDef(ParamID id) = 0;
  // TYPE_VOID for an unknown id.
  virtual ParamType2 GetParameterType(ParamID id) = 0;

  // Setters answer FALSE, changing nothing, for an unknown id, an entry
  // outside the table, a value of another kind than the parameter's type (a
  // number suits float, int and bool; a point3 suits point3 and colour), or
  // a reference target of the wrong superclass for TYPE_MTL, TYPE_TEXMAP and
  // TYPE_INODE.
  virtual BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0) = 0;
  // Point2 (TYPE_POINT2), Point4 (TYPE_POINT4, TYPE_FRGBA), Matrix3
  // (TYPE_MATRIX3): plain values, never animated. A bitmap (TYPE_BITMAP) is
  // copied: the block keeps its own; null empties the entry.
  virtual BOOL SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0) = 0;
  virtual BOOL SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex = 0) = 0;
  BOOL SetValue(ParamID id, TimeValue t, double v, int tabIndex = 0) {
    return SetValue(id, t, static_cast<float>(v), tabIndex);
  }

  // Getters answer FALSE, leaving v alone, for the same misfits. valid is
  // narrowed to the interval over which the value holds.
  virtual BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0) = 0;
  // The text stays valid until the value changes.
  virtual BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Point2& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex = 0) = 0;
  virtual BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0) = 0;
  // The block's own bitmap (null when the entry holds none, or on a misfit);
  // it changes with the value, so keepers take a Clone.
  virtual PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;

  // Shorthands of GetValue: 0, an empty text or null on a misfit.
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
  const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
  ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);
  INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point2 GetPoint2(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point4 GetPoint4(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Matrix3 GetMatrix3(ParamID id, TimeValue t = 0, int tabIndex = 0);

  // File-name parameters as assets (defined in assets/ParamBlockAssets.cpp):
  // the asset of the parameter's file name, of the type its definition
  // declares (ParamDef::assetTypeID); the empty asset for an empty name or a
  // parameter that holds no text. Setting an asset sets the file name it
  // stands for (FALSE on a misfit, as for a text).
  MaxSDK::AssetManagement::AssetUser GetAssetUser(ParamID id, TimeValue t = 0, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const MaxSDK::AssetManagement::AssetUser& v, int tabIndex = 0);

  // The name users see for entry tabIndex of the parameter: the one its
  // accessor gives (PBAccessor::GetEntryName), else the internal name, with
  // the index after it for a table entry ("name 0"), as the sub-animatables
  // are named. Empty for an unknown id or an entry outside the table.
  virtual MSTR GetLocalName(ParamID id, int tabIndex = 0) = 0;

  // Tables. Count is 0 for a parameter that is not a table (or unknown).
  virtual int Count(ParamID id) = 0;
  // Grows the table with default entries or shrinks it from the end
  // (dropping the references of the entries that go); answers the new count.
  virtual int SetCount(ParamID id, int n) = 0;
  // Removes num entries from start; answers the new count.
  virtual int Delete(ParamID id, int start, int num) = 0;

  // Controllers of animatable parameters; null when the entry has none.
  virtual Control* GetController(ParamID id, int tabIndex = 0) = 0;
  virtual Control* GetControllerByIndex(int index, int tabIndex = 0) = 0;
  // Gives the entry a controller (a float controller for float, int and
  // bool types, a point3 controller for point3 and colour) as it is; with
  // preserveValue the controller is first set to the entry's current value
  // at the scene's time (animation off). Answers FALSE for a parameter that
  // is not animatable or a controller of the wrong superclass. A null
  // controller removes the one there, keeping its value at the scene's time.
  // Dependents get REFMSG_CONTROLREF_CHANGE, then REFMSG_CHANGE.
  virtual BOOL SetController(ParamID id, int tabIndex, Control* c, BOOL preserveValue = FALSE) = 0;
  virtual BOOL SetControllerByIndex(int index, int tabIndex, Control* c, BOOL preserveValue = FALSE) = 0;
  virtual void RemoveController(int index, int tabIndex) = 0;

  // The parameter the last change notice was about (and its entry); -1 before
  // any change.
  virtual ParamID LastNotifyParamID() = 0;
  virtual ParamID LastNotifyParamID(int& tabIndex) = 0;

  // The reference slot that holds entry tabIndex of the parameter at index
  // (its controller or reference-target value); -1 when that entry has no
  // slot in this block (a plain value, an owner-held value, an entry outside
  // the table).
  virtual int GetRefNum(int index, int tabIndex = 0) = 0;
};

// A new block of that description for owner (which may be null). The caller
// makes it a reference of the owner (at pdesc->ref_no for the owner's own
// blocks).
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner);

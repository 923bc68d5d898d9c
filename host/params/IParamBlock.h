// IParamBlock: the older parameter block, whose parameters are addressed by
// index and described by a plain array of ParamBlockDescID. Types are
// TYPE_FLOAT, TYPE_INT, TYPE_RGBA, TYPE_POINT3 and TYPE_BOOL. Reference i is
// the controller of parameter i; the sub-animatables are the animatable
// parameters in order, named by their descriptions. Changes are undoable
// while the hold is on and told to the dependents with REFMSG_CHANGE; the
// block keeps its description in the scene file, so it reads back without
// its owner's help.
#pragma once

#include "ParamType.h"
#include "core/Point3.h"
#include "refs/ReferenceTarget.h"

class Control;

constexpr Class_ID PARAM_BLOCK_CLASS_ID_HOST{0x48535502, 0x00000001};

struct ParamBlockDescID {
  ParamType2 type;
  // The sub-animatable name of the parameter; may be null.
  const MCHAR* name;
  BOOL animatable;
  DWORD id;
};

class IParamBlock : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_BLOCK_CLASS_ID_HOST; }

  virtual int NumParams() = 0;
  // TYPE_VOID for an index outside the parameters.
  virtual ParamType2 GetParameterType(int i) = 0;
  virtual DWORD GetVersion() = 0;

  // Setters and getters answer FALSE for an index outside the parameters or
  // a value of another kind (a number suits float, int and bool; a point3
  // suits point3 and colour). A parameter with a controller is read from and
  // written to it at t.
  virtual BOOL SetValue(int i, TimeValue t, float v) = 0;
  virtual BOOL SetValue(int i, TimeValue t, int v) = 0;
  virtual BOOL SetValue(int i, TimeValue t, const Point3& v) = 0;
  virtual BOOL SetValue(int i, TimeValue t, const Color& v) = 0;
  BOOL SetValue(int i, TimeValue t, double v) { return SetValue(i, t, static_cast<float>(v)); }
  virtual BOOL GetValue(int i, TimeValue t, float& v, Interval& valid) = 0;
  virtual BOOL GetValue(int i, TimeValue t, int& v, Interval& valid) = 0;
  virtual BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid) = 0;
  virtual BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid) = 0;

  float GetFloat(int i, TimeValue t = 0);
  int GetInt(int i, TimeValue t = 0);
  Point3 GetPoint3(int i, TimeValue t = 0);
  Color GetColor(int i, TimeValue t = 0);

  virtual Control* GetController(int i) = 0;
  // As IParamBlock2::SetController, for an animatable parameter.
  virtual BOOL SetController(int i, Control* c, BOOL preserveValue = FALSE) = 0;
  // Drops the controller, keeping its value at the scene's time.
  virtual void RemoveController(int i) = 0;

  // The parameter behind sub-animatable animNum, and back; -1 when none.
  virtual int AnimNumToParamNum(int animNum) = 0;
  virtual int ParamNumToAnimNum(int paramNum) = 0;

  // The parameter the last change notice was about; -1 before any change.
  virtual int LastNotifyParamNum() = 0;
};

// A new block of count parameters described by pdesc (copied).
IParamBlock* CreateParameterBlock(const ParamBlockDescID* pdesc, int count, DWORD version);

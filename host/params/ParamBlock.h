// ParamBlock: the host's implementation of the older IParamBlock. Internal to
// the parameter-block module; others use IParamBlock and CreateParameterBlock.
#pragma once

#include "IParamBlock.h"

#include <string>
#include <vector>

// Holds a list of parameters addressed by position and answers for them as values, sub-animatables
// and references. Every parameter has one reference slot under its own number, whether or not it
// holds a controller, while sub-animatable numbers count the animatable parameters alone;
// AnimNumToParamNum and ParamNumToAnimNum convert between the two. Changes made through the
// setters or a controller leave the parameter's index in last_ for dependents to ask about.
class ParamBlock : public IParamBlock {
public:
  // One parameter: its description, plain value and controller.
  struct Param {
    ParamType2 type = TYPE_FLOAT;
    std::wstring name;
    BOOL animatable = FALSE;
    DWORD id = 0;
    // For numbers f and i are written together: a float parameter keeps its rounded value in i, an
    // int or bool its value as a float in f.
    float f = 0.0f;
    int i = 0;
    Point3 p;
    // Null while the plain value rules. Set through SetReference.
    ReferenceTarget* ctrl = nullptr;
  };

  ParamBlock() = default;
  ParamBlock(const ParamBlockDescID* pdesc, int count, DWORD version);

  void GetClassName(MSTR& s, bool localized = true) override;

  int NumParams() override { return static_cast<int>(params_.size()); }
  ParamType2 GetParameterType(int i) override;
  DWORD GetVersion() override { return version_; }

  BOOL SetValue(int i, TimeValue t, float v) override;
  BOOL SetValue(int i, TimeValue t, int v) override;
  BOOL SetValue(int i, TimeValue t, const Point3& v) override;
  BOOL SetValue(int i, TimeValue t, const Color& v) override;
  using IParamBlock::SetValue;
  BOOL GetValue(int i, TimeValue t, float& v, Interval& valid) override;
  BOOL GetValue(int i, TimeValue t, int& v, Interval& valid) override;
  BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid) override;
  BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid) override;

  Control* GetController(int i) override;
  BOOL SetController(int i, Control* c, BOOL preserveValue = FALSE) override;
  // The value the controller gives at the current time stays behind as the plain value.
  void RemoveController(int i) override { SetController(i, nullptr, FALSE); }
  int AnimNumToParamNum(int animNum) override;
  int ParamNumToAnimNum(int paramNum) override;
  int LastNotifyParamNum() override { return last_; }

  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  // A parameter's number is its reference number too, so this conversion is enough; -1 when out of
  // range.
  int SubNumToRefNum(int subNum) override { return AnimNumToParamNum(subNum); }
  BOOL CanAssignController(int subAnim) override { return AnimNumToParamNum(subAnim) >= 0; }
  BOOL AssignController(Animatable* control, int subAnim) override;

  int NumRefs() override { return NumParams(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // For the undo records: puts a plain value back and tells the dependents.
  void PutPlain(int i, const Param& value);
  // Does not check i; callers test Valid first or loop below NumParams.
  const Param& At(int i) const { return params_[static_cast<std::size_t>(i)]; }
  void Changed(int i);

private:
  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(params_.size()); }
  // Stores a number or point (as the parameter's type reads it) at t.
  BOOL Store(int i, TimeValue t, float f, const Point3& p, bool isPoint);

  std::vector<Param> params_;
  DWORD version_ = 0;
  // -1 until a first change is noted.
  int last_ = -1;
};

/*
 * Each getter returns one parameter entry by value, and the declared type of its local selects the
 * GetValue overload. A misfit leaves that local alone, so its starting value becomes the answer.
 * The BOOL and the validity interval are dropped: a caller that must tell a misfit from a stored
 * 0, or know how long a value holds, needs GetValue itself.
 */
#include "IParamBlock2.h"

#include "scene/INode.h"

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) {
  float v = 0.0f;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) {
  int v = 0;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
  Point3 v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) {
  Color v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
  // Starting from a literal rather than null gives callers readable text on a misfit.
  const MCHAR* v = L"";
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* v = nullptr;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* v = GetReferenceTarget(id, t, tabIndex);
  // The superclass is tested before the downcast because the entry may hold another kind of
  // target, which answers null.
  return v && v->SuperClassID() == BASENODE_CLASS_ID ? static_cast<INode*>(v) : nullptr;
}

Point2 IParamBlock2::GetPoint2(ParamID id, TimeValue t, int tabIndex) {
  Point2 v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Point4 IParamBlock2::GetPoint4(ParamID id, TimeValue t, int tabIndex) {
  Point4 v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Matrix3 IParamBlock2::GetMatrix3(ParamID id, TimeValue t, int tabIndex) {
  Matrix3 v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

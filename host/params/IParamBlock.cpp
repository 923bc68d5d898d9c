/*
 * Each getter reads through the virtual GetValue overload picked by its local's type, and drops
 * both the validity interval and the BOOL answer.
 */
#include "IParamBlock.h"

float IParamBlock::GetFloat(int i, TimeValue t) {
  float v = 0.0f;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

int IParamBlock::GetInt(int i, TimeValue t) {
  int v = 0;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

Point3 IParamBlock::GetPoint3(int i, TimeValue t) {
  Point3 v;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

Color IParamBlock::GetColor(int i, TimeValue t) {
  Color v;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

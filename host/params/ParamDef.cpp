/*
 * Fills in a parameter definition through chained setters, each of which changes the object in
 * place and returns it. Numbers are stored in float and int form together, so a reader can take
 * whichever suits the parameter's type.
 */
#include "ParamDef.h"

ParamDef::ParamDef(ParamID id, const MCHAR* intName, ParamType2 t, int f)
    : ID(id), int_name(intName), type(t), flags(f) {}

ParamDef& ParamDef::Default(float v) {
  def.f = v;
  // The cast drops the fraction: 2.7 is kept as f = 2.7 and i = 2.
  def.i = static_cast<int>(v);
  return *this;
}

ParamDef& ParamDef::Default(int v) {
  def.i = v;
  // The float is exact only up to 2^24 or so: 16777217 becomes 16777216 here, while i keeps the
  // exact number.
  def.f = static_cast<float>(v);
  return *this;
}

ParamDef& ParamDef::Default(const Point3& v) {
  def.p = v;
  return *this;
}

ParamDef& ParamDef::Default(const MCHAR* v) {
  def.s = v;
  return *this;
}

ParamDef& ParamDef::Range(float low, float high) {
  has_range = true;
  range_low.f = low;
  range_high.f = high;
  range_low.i = static_cast<int>(low);
  range_high.i = static_cast<int>(high);
  return *this;
}

ParamDef& ParamDef::Range(int low, int high) {
  has_range = true;
  range_low.i = low;
  range_high.i = high;
  range_low.f = static_cast<float>(low);
  range_high.f = static_cast<float>(high);
  return *this;
}

ParamDef& ParamDef::Accessor(PBAccessor* a) {
  accessor = a;
  return *this;
}

ParamDef& ParamDef::LocalName(StringResID id) {
  local_name = id;
  return *this;
}

ParamDef& ParamDef::TabSize(int n) {
  // A negative count becomes an empty table: -3 gives 0.
  tab_size = n < 0 ? 0 : n;
  return *this;
}

ParamDef& ParamDef::OwnersRef(int refNum) {
  // Flag and slot are set together, so the flag does not stand beside the default refno of -1.
  flags |= P_OWNERS_REF;
  refno = refNum;
  return *this;
}

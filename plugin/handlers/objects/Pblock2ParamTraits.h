// How each value class of Pblock2Param.h reads, compares, writes and saves
// its value: one traits struct per kind, for Pblock2ValueParam.
#pragma once

#include "core/Matrix3.h"
#include "core/Point2.h"
#include "core/Point3.h"
#include "core/WStr.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "util/ChunkIo.h"
#include "util/ValueCompare.h"

namespace pblock2_param_io {

// Writes n floats one after another and stops at the first error, which it returns. No count goes
// into the file, so the reader has to ask for the same n.
inline IOResult WriteFloats(ISave* isave, const float* values, int n) {
  IOResult res = IO_OK;
  for (int k = 0; k < n && res == IO_OK; ++k) res = WriteValue(isave, values[k]);
  return res;
}

// Fills values in file order and stops at the first error: if the second of three reads fails,
// values[0] is already new and values[2] is untouched. A caller that must not keep a half-read
// value reads into a local array first.
inline IOResult ReadFloats(ILoad* iload, float* values, int n) {
  IOResult res = IO_OK;
  for (int k = 0; k < n && res == IO_OK; ++k) res = ReadValue(iload, values[k]);
  return res;
}

} // namespace pblock2_param_io

// Single float values. The type codes in Accepts overlap with no other traits struct here, so a
// parameter type matches one kind at most, and the kKind numbers differ as well. A new struct has
// to keep both apart.
struct FloatTraits {
  using Value = float;
  static constexpr int kKind = 4;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = true;
  static bool Accepts(int t) { return t == 0 || t == 5 || t == 6 || t == 7 || t == 11; }
  // Values are read and written at time 0, here and in the other traits, so an animated value is
  // seen as it stands at that time.
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetFloat(id, 0, tab); }
  // SetValue is overloaded on the type of the value, so Value also decides which overload is
  // called: an int here would pick the integer one.
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  // A NaN on either side differs.
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) { return WriteValue(s, v); }
  static IOResult Load(ILoad* l, Value& v) { return ReadValue(l, v); }
};

// Whole-number values. Like FloatTraits, and unlike the structs below, it turns kControllerTest
// on.
struct IntTraits {
  using Value = int;
  static constexpr int kKind = 3;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = true;
  static bool Accepts(int t) { return t == 1 || t == 4 || t == 12 || t == 13 || t == 19; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetInt(id, 0, tab); }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) { return WriteValue(s, v); }
  static IOResult Load(ILoad* l, Value& v) { return ReadValue(l, v); }
};

struct Point3Traits {
  using Value = Point3;
  static constexpr int kKind = 1;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = false;
  static bool Accepts(int t) { return t == 2 || t == 3; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetPoint3(id, 0, tab); }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) {
    const float f[3] = {v.x, v.y, v.z};
    return pblock2_param_io::WriteFloats(s, f, 3);
  }
  // The floats go through a local array, so v is replaced whole after the third read or keeps its
  // old value on an error.
  static IOResult Load(ILoad* l, Value& v) {
    float f[3] = {};
    const IOResult res = pblock2_param_io::ReadFloats(l, f, 3);
    if (res == IO_OK) v = Point3(f[0], f[1], f[2]);
    return res;
  }
};

// Four floats saved as x, y, z, w take 16 bytes against 12 for Point3, so a record has to be
// loaded by the same kind that saved it.
struct Point4Traits {
  using Value = Point4;
  static constexpr int kKind = 2;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = false;
  static bool Accepts(int t) { return t == 22 || t == 23; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetPoint4(id, 0, tab); }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    return pblock2_param_io::WriteFloats(s, f, 4);
  }
  static IOResult Load(ILoad* l, Value& v) {
    float f[4] = {};
    const IOResult res = pblock2_param_io::ReadFloats(l, f, 4);
    if (res == IO_OK) v = Point4(f[0], f[1], f[2], f[3]);
    return res;
  }
};

struct Point2Traits {
  using Value = Point2;
  static constexpr int kKind = 9;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = false;
  static bool Accepts(int t) { return t == 30; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetPoint2(id, 0, tab); }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) {
    const float f[2] = {v.x, v.y};
    return pblock2_param_io::WriteFloats(s, f, 2);
  }
  // As with the larger points, v changes after both reads have succeeded, not between x and y.
  static IOResult Load(ILoad* l, Value& v) {
    float f[2] = {};
    const IOResult res = pblock2_param_io::ReadFloats(l, f, 2);
    if (res == IO_OK) v = Point2(f[0], f[1]);
    return res;
  }
};

struct Matrix3Traits {
  using Value = Matrix3;
  static constexpr int kKind = 5;
  static constexpr bool kCompare = true;
  static constexpr bool kControllerTest = false;
  static bool Accepts(int t) { return t == 20; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) { return b->GetMatrix3(id, 0, tab); }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v, tab); }
  // The twelve values; the flags word is not compared.
  static bool Equal(const Value& a, const Value& b) { return EqualMatrices(a, b); }
  // Four rows of three floats, then the flags word: 52 bytes.
  static IOResult Save(ISave* s, const Value& v) {
    // Starts at the first element and runs on through all twelve, which needs the four rows to lie
    // in memory without gaps.
    IOResult res = pblock2_param_io::WriteFloats(s, &v.m[0][0], 12);
    if (res == IO_OK) res = WriteValue(s, v.flags);
    return res;
  }
  // Reads straight into v in the order Save wrote. After an error v can hold a mix of new and old
  // values; LoadParamList deletes the record in that case.
  static IOResult Load(ILoad* l, Value& v) {
    IOResult res = pblock2_param_io::ReadFloats(l, &v.m[0][0], 12);
    if (res == IO_OK) res = ReadValue(l, v.flags);
    return res;
  }
};

struct StringTraits {
  using Value = WStr;
  static constexpr int kKind = 6;
  // The one kind here with kCompare off. Equal is still defined, so the struct offers the same
  // members as the others.
  static constexpr bool kCompare = false;
  static constexpr bool kControllerTest = false;
  static bool Accepts(int t) { return t == 8 || t == 9; }
  static Value Get(IParamBlock2* b, ParamID id, int tab) {
    // A null text and an empty one both become an empty WStr and can't be told apart afterwards.
    const MCHAR* text = b->GetStr(id, 0, tab);
    return WStr(text ? text : L"");
  }
  static void Set(IParamBlock2* b, ParamID id, int tab, const Value& v) { b->SetValue(id, 0, v.data(), tab); }
  static bool Equal(const Value& a, const Value& b) { return a == b; }
  static IOResult Save(ISave* s, const Value& v) { return s->WriteWString(v.data()); }
  static IOResult Load(ILoad* l, Value& v) {
    wchar_t* text = nullptr;
    // The loader hands back a pointer to a buffer of its own, so the text is put into a WStr at
    // once and nothing is freed here. On an error v keeps its old text.
    const IOResult res = l->ReadWStringChunk(&text);
    if (res == IO_OK) v = WStr(text ? text : L"");
    return res;
  }
};


// FPValue: one typed value crossing a published interface, an argument or a
// result. Scalars live in the value; strings, bit arrays, points, colours and
// tables are owned copies (copying an FPValue copies them). Nodes, reference
// targets and interfaces are borrowed pointers.
#pragma once

#include "FPTypes.h"
#include "core/BitArray.h"
#include "core/Matrix3.h"
#include "core/Point3.h"
#include "core/Tab.h"

class INode;
class ReferenceTarget;
class FPInterface;

class FPValue {
public:
  // Read the field that belongs to the type: f for TYPE_FLOAT; i for TYPE_INT,
  // TYPE_BOOL and TYPE_INDEX (zero-based); s for TYPE_STRING; n, r, fpi for
  // nodes, reference targets and interfaces; bits, p, clr; n_tab, r_tab,
  // i_tab (TYPE_INT_TAB and TYPE_INDEX_TAB, zero-based). Owned pointers may be
  // null: a keyword table or bit array that was not given arrives as null.
  // Set values through the Load functions, never by writing the fields.
  ParamType2 type = TYPE_VOID;
  union {
    float f;
    int i;
    const MCHAR* s;
    INode* n;
    ReferenceTarget* r;
    FPInterface* fpi;
    BitArray* bits;
    Point3* p;
    Color* clr;
    Tab<INode*>* n_tab;
    Tab<ReferenceTarget*>* r_tab;
    Tab<int>* i_tab;
    Matrix3* m;
    int* iptr;
    void* ptr;
  };

  FPValue() : ptr(nullptr) {}
  // The zero of a type: 0, 0.0, an empty string or a null pointer.
  explicit FPValue(ParamType2 t);
  // An int, bool or index value.
  FPValue(ParamType2 t, int value);
  FPValue(ParamType2 t, float value);
  // A string value (copied).
  FPValue(ParamType2 t, const MCHAR* value);
  FPValue(const FPValue& other);
  FPValue(FPValue&& other) noexcept;
  FPValue& operator=(const FPValue& other);
  FPValue& operator=(FPValue&& other) noexcept;
  ~FPValue();

  void LoadInt(int v);
  void LoadBool(BOOL v);
  void LoadFloat(float v);
  void LoadIndex(int zeroBased);
  void LoadString(const MCHAR* v); // copied; null gives a null string
  // A string of another string type (TYPE_TSTR, TYPE_NAME, TYPE_TSTR_BV).
  void LoadString(const MCHAR* v, ParamType2 stringType);
  void LoadNode(INode* v);
  void LoadRefTarg(ReferenceTarget* v);
  void LoadInterface(FPInterface* v);
  void LoadPoint3(const Point3& v);
  void LoadColor(const Color& v);
  // TYPE_COLOR_BV.
  void LoadColorByValue(const Color& v);
  // TYPE_MATRIX3_BV.
  void LoadMatrix3(const Matrix3& v);
  // The tables and bit arrays are copied; null loads a null pointer.
  void LoadBitArray(const BitArray* v);
  void LoadNodeTab(const Tab<INode*>* v);
  // TYPE_INODE_TAB_BV.
  void LoadNodeTabByValue(const Tab<INode*>* v);
  void LoadRefTargTab(const Tab<ReferenceTarget*>* v);
  void LoadIntTab(const Tab<int>* v);
  void LoadIndexTab(const Tab<int>* zeroBased);
  // TYPE_INT_BR, TYPE_BOOL_BR or TYPE_INDEX_BR pointing at target, which the
  // caller keeps alive for the call.
  void LoadByRef(ParamType2 byRefType, int* target);

  // Frees what the value owns and makes it TYPE_VOID.
  void Free();

  // True for the types whose pointer field the value owns.
  static bool IsOwnedType(ParamType2 t);

private:
  void CopyFrom(const FPValue& other);
  void TakeFrom(FPValue& other);
};

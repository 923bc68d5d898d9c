/*
 * Gives a tagged union value semantics: the type code decides which union field is live and
 * whether the pointer in it belongs to the value. Constructors and Load functions set code and
 * field together, copies go through CopyFrom, moves through TakeFrom, and a live value is emptied
 * by Free before it is replaced. IsOwnedType, CopyFrom and Free each list the owned types, so a
 * new one has to be added to all three; if CopyFrom lacked it, two values would delete the same
 * pointer.
 */
#include "FPValue.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace {

// The array includes the terminator, so L"abc" takes four characters, and must be released with
// delete[], as Free does. Null stays null, distinct from an empty string.
MCHAR* CopyString(const MCHAR* s) {
  if (!s) return nullptr;
  const std::size_t n = std::wcslen(s);
  auto* copy = new MCHAR[n + 1];
  std::wmemcpy(copy, s, n + 1);
  return copy;
}

// Copies one level deep: a copied node table is a new table holding the same borrowed node
// pointers.
template <class T>
T* CopyOf(const T* v) {
  return v ? new T(*v) : nullptr;
}

} // namespace

bool FPValue::IsOwnedType(ParamType2 t) {
  switch (t) {
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_NAME:
  case TYPE_TSTR_BV:
  case TYPE_COLOR_BV:
  case TYPE_MATRIX3_BV:
  case TYPE_INODE_TAB_BV:
  case TYPE_BITARRAY:
  case TYPE_POINT3:
  case TYPE_RGBA:
  case TYPE_INODE_TAB:
  case TYPE_REFTARG_TAB:
  case TYPE_INT_TAB:
  case TYPE_INDEX_TAB:
    return true;
  default:
    return false;
  }
}

// The empty string is a heap copy, not the literal, because Free releases string types with
// delete[]. Types without a branch here keep the null pointer.
FPValue::FPValue(ParamType2 t) : ptr(nullptr) {
  type = t;
  if (t == TYPE_FLOAT) f = 0.0f;
  else if (t == TYPE_INT || t == TYPE_BOOL || t == TYPE_INDEX) i = 0;
  else if (t == TYPE_STRING || t == TYPE_TSTR || t == TYPE_NAME || t == TYPE_TSTR_BV) s = CopyString(L"");
}

// The type decides the storage: 3 with TYPE_FLOAT is kept as 3.0f.
FPValue::FPValue(ParamType2 t, int value) : ptr(nullptr) {
  type = t;
  if (t == TYPE_FLOAT) f = static_cast<float>(value);
  else i = value;
}

// Types other than TYPE_FLOAT truncate towards zero, so 2.7 with TYPE_INT becomes 2.
FPValue::FPValue(ParamType2 t, float value) : ptr(nullptr) {
  type = t;
  if (t == TYPE_FLOAT) f = value;
  else i = static_cast<int>(value);
}

FPValue::FPValue(ParamType2 t, const MCHAR* value) : ptr(nullptr) {
  type = t;
  s = CopyString(value);
}

FPValue::FPValue(const FPValue& other) : ptr(nullptr) { CopyFrom(other); }

FPValue::FPValue(FPValue&& other) noexcept : ptr(nullptr) { TakeFrom(other); }

FPValue& FPValue::operator=(const FPValue& other) {
  // Without this test, self-assignment would free the data and then copy from the emptied value.
  if (this != &other) {
    Free();
    CopyFrom(other);
  }
  return *this;
}

FPValue& FPValue::operator=(FPValue&& other) noexcept {
  if (this != &other) {
    Free();
    TakeFrom(other);
  }
  return *this;
}

FPValue::~FPValue() { Free(); }

// Takes over whatever the other value holds, bit for bit, and leaves it void.
void FPValue::TakeFrom(FPValue& other) {
  // Nothing is freed here, so this value must already be empty. Voiding the source keeps its
  // destructor from deleting the moved pointer.
  type = other.type;
  std::memcpy(static_cast<void*>(&ptr), static_cast<const void*>(&other.ptr), sizeof(ptr));
  other.type = TYPE_VOID;
  other.ptr = nullptr;
}

void FPValue::CopyFrom(const FPValue& other) {
  type = other.type;
  switch (type) {
  case TYPE_FLOAT: f = other.f; break;
  case TYPE_INT:
  case TYPE_BOOL:
  case TYPE_INDEX: i = other.i; break;
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_NAME:
  case TYPE_TSTR_BV: s = CopyString(other.s); break;
  case TYPE_MATRIX3_BV: m = CopyOf(other.m); break;
  case TYPE_BITARRAY: bits = CopyOf(other.bits); break;
  case TYPE_POINT3: p = CopyOf(other.p); break;
  case TYPE_RGBA:
  case TYPE_COLOR_BV: clr = CopyOf(other.clr); break;
  case TYPE_INODE_TAB:
  case TYPE_INODE_TAB_BV: n_tab = CopyOf(other.n_tab); break;
  case TYPE_REFTARG_TAB: r_tab = CopyOf(other.r_tab); break;
  case TYPE_INT_TAB:
  case TYPE_INDEX_TAB: i_tab = CopyOf(other.i_tab); break;
  // Nodes, reference targets, interfaces and by-reference targets are shared, not duplicated.
  default: ptr = other.ptr; break;
  }
}

void FPValue::Free() {
  switch (type) {
  case TYPE_STRING:
  case TYPE_TSTR:
  case TYPE_NAME:
  case TYPE_TSTR_BV: delete[] s; break;
  case TYPE_MATRIX3_BV: delete m; break;
  case TYPE_BITARRAY: delete bits; break;
  case TYPE_POINT3: delete p; break;
  case TYPE_RGBA:
  case TYPE_COLOR_BV: delete clr; break;
  case TYPE_INODE_TAB:
  case TYPE_INODE_TAB_BV: delete n_tab; break;
  case TYPE_REFTARG_TAB: delete r_tab; break;
  case TYPE_INT_TAB:
  case TYPE_INDEX_TAB: delete i_tab; break;
  default: break;
  }
  // Resetting both makes a second Free harmless.
  type = TYPE_VOID;
  ptr = nullptr;
}

void FPValue::LoadInt(int v) { Free(); type = TYPE_INT; i = v; }
void FPValue::LoadBool(BOOL v) { Free(); type = TYPE_BOOL; i = v; }
void FPValue::LoadFloat(float v) { Free(); type = TYPE_FLOAT; f = v; }
void FPValue::LoadIndex(int zeroBased) { Free(); type = TYPE_INDEX; i = zeroBased; }
void FPValue::LoadString(const MCHAR* v) { Free(); type = TYPE_STRING; s = CopyString(v); }
void FPValue::LoadString(const MCHAR* v, ParamType2 stringType) { Free(); type = stringType; s = CopyString(v); }
void FPValue::LoadColorByValue(const Color& v) { Free(); type = TYPE_COLOR_BV; clr = new Color(v); }
void FPValue::LoadMatrix3(const Matrix3& v) { Free(); type = TYPE_MATRIX3_BV; m = new Matrix3(v); }
void FPValue::LoadNodeTabByValue(const Tab<INode*>* v) { Free(); type = TYPE_INODE_TAB_BV; n_tab = CopyOf(v); }
void FPValue::LoadNode(INode* v) { Free(); type = TYPE_INODE; n = v; }
void FPValue::LoadRefTarg(ReferenceTarget* v) { Free(); type = TYPE_REFTARG; r = v; }
void FPValue::LoadInterface(FPInterface* v) { Free(); type = TYPE_INTERFACE; fpi = v; }
void FPValue::LoadPoint3(const Point3& v) { Free(); type = TYPE_POINT3; p = new Point3(v); }
void FPValue::LoadColor(const Color& v) { Free(); type = TYPE_RGBA; clr = new Color(v); }
void FPValue::LoadBitArray(const BitArray* v) { Free(); type = TYPE_BITARRAY; bits = CopyOf(v); }
void FPValue::LoadNodeTab(const Tab<INode*>* v) { Free(); type = TYPE_INODE_TAB; n_tab = CopyOf(v); }
void FPValue::LoadRefTargTab(const Tab<ReferenceTarget*>* v) { Free(); type = TYPE_REFTARG_TAB; r_tab = CopyOf(v); }
void FPValue::LoadIntTab(const Tab<int>* v) { Free(); type = TYPE_INT_TAB; i_tab = CopyOf(v); }
void FPValue::LoadIndexTab(const Tab<int>* v) { Free(); type = TYPE_INDEX_TAB; i_tab = CopyOf(v); }

// By-reference codes match no case in Free, so the caller's variable is not deleted: TYPE_INT_BR
// is 0x1001, while TYPE_INT is 1.
void FPValue::LoadByRef(ParamType2 byRefType, int* target) {
  Free();
  type = byRefType;
  iptr = target;
}

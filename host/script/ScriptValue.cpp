/*
 * Implements the script's value type as one variant, v_, whose active alternative decides the
 * kind. Constructors and factories fill it, the As getters hand the content out or throw a
 * conversion error, and the printing and comparing methods branch on the kind before they call a
 * getter. Scene objects and interfaces are stored with a handle, which is looked up again before
 * their pointers are handed out. The argument helpers for callables stand at the end.
 */
#include "ScriptValue.h"

#include "ArrayCycles.h"
#include "FPInterface.h"
#include "HostObjectAccess.h"
#include "ScriptError.h"
#include "refs/Animatable.h"
#include "core/WStr.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

namespace {

// Whole numbers below 1e7 keep one decimal, so 3 prints as "3.0"; the rest get six significant
// digits, so 1234.567 prints as "1234.57".
std::wstring FormatNumber(float v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e7f) return FormatWide(L"%.1f", static_cast<double>(v));
  std::wstring s = FormatWide(L"%g", static_cast<double>(v));
  // Rounding can leave bare digits that would read as an integer: 123456.7 becomes "123457" and
  // then "123457.0". The letters searched for spare exponents, "inf" and "nan".
  if (s.find_first_of(L".enia") == std::wstring::npos) s += L".0";
  return s;
}

std::wstring FormatComponent(float v) { return FormatWide(L"%g", static_cast<double>(v)); }

std::wstring QuoteString(const std::wstring& s) {
  std::wstring out = L"\"";
  for (wchar_t c : s) {
    switch (c) {
    case L'"': out += L"\\\""; break;
    case L'\\': out += L"\\\\"; break;
    case L'\n': out += L"\\n"; break;
    case L'\r': out += L"\\r"; break;
    case L'\t': out += L"\\t"; break;
    default: out += c;
    }
  }
  return out + L"\"";
}

// Bits count from 0 but print from 1, with neighbours joined into a range: bits 0, 1, 2 and 4 give
// "#{1..3, 5}".
std::wstring BitArrayText(const BitArray& bits) {
  std::wstring out = L"#{";
  bool first = true;
  for (int i = 0; i < bits.GetSize(); ++i) {
    if (!bits[i]) continue;
    int j = i;
    while (j + 1 < bits.GetSize() && bits[j + 1]) ++j;
    if (!first) out += L", ";
    first = false;
    out += std::to_wstring(i + 1);
    if (j > i) out += L".." + std::to_wstring(j + 1);
    // Continues after the run; the bit that ++i moves to is clear or past the end.
    i = j;
  }
  return out + L"}";
}

} // namespace

// Casting a double beyond the float range is undefined in C++, so such values become infinity
// first. kMax is the largest finite float; NaN fails both tests and passes through the cast.
float ToScriptFloat(double v) {
  constexpr double kMax = 3.4028234663852886e38;
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Ignores case one character at a time. The length test also keeps b[i] in range.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// Compares by the most specific pointer that either side has, so an object with a node never
// equals one without, even if both share the same anim.
bool HostObject::operator==(const HostObject& o) const {
  if (node || o.node) return node == o.node;
  if (ref || o.ref) return ref == o.ref;
  return anim == o.anim;
}

// A null object leaves the value undefined. The handle is taken now, while the object is alive, so
// that IsDeleted can later ask about it without touching the stored pointers.
ScriptValue::ScriptValue(const ::HostObject& v) {
  if (v.IsNull()) return;
  ::HostObject obj = v;
  HostObjectAccess::Complete(obj);
  // Complete gives every view of the object, its Animatable among them.
  obj.handle = Animatable::GetHandleByAnim(obj.anim);
  v_ = obj;
}

// The cast looks for the Animatable that the interface is part of, since the interface has no
// handle of its own here.
ScriptValue::ScriptValue(FPInterface* v) {
  if (v) v_ = InterfaceBox{v, Animatable::GetHandleByAnim(dynamic_cast<Animatable*>(v))};
}

ScriptValue::ScriptValue(std::shared_ptr<ScriptObject> v) {
  if (v) v_ = std::move(v);
}

// A handle of 0 counts as not deleted, as nothing can be looked up for it. Kinds without a handle
// are never deleted.
bool ScriptValue::IsDeleted() const {
  // Handles are never given out twice, so a live object under the handle is
  // the same object.
  if (auto* h = std::get_if<::HostObject>(&v_))
    return h->handle && !Animatable::GetAnimByHandle(static_cast<AnimHandle>(h->handle));
  if (auto* i = std::get_if<InterfaceBox>(&v_))
    return i->owner && !Animatable::GetAnimByHandle(static_cast<AnimHandle>(i->owner));
  return false;
}

ScriptValue ScriptValue::Ok() {
  ScriptValue v;
  v.v_ = OkTag{};
  return v;
}

ScriptValue ScriptValue::Name(std::wstring name) {
  ScriptValue v;
  v.v_ = NameBox{std::move(name)};
  return v;
}

// The items sit behind a shared pointer, so copies of the value refer to the same array and a
// change made through one shows in the others.
ScriptValue ScriptValue::Array(ArrayData items) {
  ScriptValue v;
  v.v_ = ScriptArrays::Make(std::move(items));
  return v;
}

// A null callable gives undefined, which lets ToText call through the function pointer without a
// test.
ScriptValue ScriptValue::Function(std::shared_ptr<ScriptCallable> fn) {
  ScriptValue v;
  if (fn) v.v_ = std::move(fn);
  return v;
}

namespace {

// Lets a C++ function stand as a script callable. Arguments are passed on unchecked, so the
// function itself has to call CheckCount if it needs a fixed number.
class NativeCallable : public ScriptCallable {
public:
  NativeCallable(std::wstring name, NativeFunction fn) : name_(std::move(name)), fn_(std::move(fn)) {}
  std::wstring Name() const override { return name_; }
  ScriptValue Call(ScriptArgs& args) override { return fn_(args); }

private:
  std::wstring name_;
  NativeFunction fn_;
};

} // namespace

ScriptValue ScriptValue::Native(std::wstring name, NativeFunction fn) {
  return Function(std::make_shared<NativeCallable>(std::move(name), std::move(fn)));
}

// These three fill in one view and rely on the converting constructor to complete the others and
// take the handle.
ScriptValue ScriptValue::FromNode(INode* node) { return ::HostObject{nullptr, nullptr, node}; }
ScriptValue ScriptValue::FromRefTarget(ReferenceTarget* ref) { return ::HostObject{nullptr, ref, nullptr}; }
ScriptValue ScriptValue::FromAnimatable(Animatable* anim) { return ::HostObject{anim, nullptr, nullptr}; }

namespace {
// Never returns, which is why the getters can end with it. Printing the value with Repr is
// possible even for a deleted object, since ToText tests for that before calling a getter.
[[noreturn]] void ConvertError(const ScriptValue& v, const wchar_t* to) {
  ThrowScriptError(L"Unable to convert: " + v.Repr() + L" to type: " + to);
}
} // namespace

// There is no truth value for other kinds: integer 0 or undefined throws.
bool ScriptValue::AsBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  ConvertError(*this, L"Boolean");
}

int ScriptValue::AsInt() const {
  if (auto* i = std::get_if<int>(&v_)) return *i;
  if (auto* f = std::get_if<float>(&v_)) {
    // Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The limit is the largest
    // float below 2^31; it keeps the cast within int and shuts out NaN and infinity.
    if (std::isfinite(*f) && std::fabs(*f) < 2147483520.0f) return static_cast<int>(*f);
  }
  ConvertError(*this, L"Integer");
}

float ScriptValue::AsFloat() const {
  if (auto* f = std::get_if<float>(&v_)) return *f;
  // Integers beyond 2^24 may lose their last digits: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
  ConvertError(*this, L"Float");
}

const std::wstring& ScriptValue::AsString() const {
  if (auto* s = std::get_if<StringBox>(&v_)) return s->s;
  ConvertError(*this, L"String");
}

const std::wstring& ScriptValue::AsName() const {
  if (auto* s = std::get_if<NameBox>(&v_)) return s->s;
  ConvertError(*this, L"Name");
}

// Accepts a string or a name, where AsString and AsName insist on their own kind. The reference
// points into this value and lasts no longer than its content.
const std::wstring& ScriptValue::AsText() const {
  if (auto* s = std::get_if<StringBox>(&v_)) return s->s;
  if (auto* s = std::get_if<NameBox>(&v_)) return s->s;
  ConvertError(*this, L"String");
}

std::shared_ptr<ScriptValue::ArrayData> ScriptValue::AsArray() const {
  if (auto* a = std::get_if<std::shared_ptr<ArrayData>>(&v_)) return *a;
  ConvertError(*this, L"Array");
}

const ::BitArray& ScriptValue::AsBitArray() const {
  if (auto* b = std::get_if<::BitArray>(&v_)) return *b;
  ConvertError(*this, L"BitArray");
}

::Point3 ScriptValue::AsPoint3() const {
  if (auto* p = std::get_if<::Point3>(&v_)) return *p;
  ConvertError(*this, L"Point3");
}

::Color ScriptValue::AsColor() const {
  if (auto* c = std::get_if<::Color>(&v_)) return *c;
  ConvertError(*this, L"Color");
}

const ::HostObject& ScriptValue::AsHostObject() const {
  if (auto* h = std::get_if<::HostObject>(&v_)) {
    // Tested before the pointers leave the value, because they may dangle once the object is gone.
    if (IsDeleted()) ThrowScriptError(L"Attempt to access deleted scene object");
    return *h;
  }
  ConvertError(*this, L"MAXWrapper");
}

std::shared_ptr<ScriptCallable> ScriptValue::AsFunction() const {
  if (auto* f = std::get_if<std::shared_ptr<ScriptCallable>>(&v_)) return *f;
  ConvertError(*this, L"Function");
}

FPInterface* ScriptValue::AsInterface() const {
  if (auto* i = std::get_if<InterfaceBox>(&v_)) {
    if (IsDeleted()) ThrowScriptError(L"Attempt to access deleted scene object");
    return i->fpi;
  }
  ConvertError(*this, L"Interface");
}

const std::shared_ptr<ScriptObject>& ScriptValue::AsObject() const {
  if (auto* o = std::get_if<std::shared_ptr<ScriptObject>>(&v_)) return *o;
  ConvertError(*this, L"Object");
}

// Gives the form a script would write, with quotes and "#"; ToText gives strings and names bare.
std::wstring ScriptValue::Repr() const {
  switch (GetKind()) {
  case Kind::String: return QuoteString(AsString());
  case Kind::Name: return L"#" + AsName();
  case Kind::Array: {
    // An array that holds itself prints its inner appearance as "#(...)"
    // rather than without end.
    static std::vector<const ArrayData*> printing;
    const std::shared_ptr<ArrayData> items = AsArray();
    if (std::find(printing.begin(), printing.end(), items.get()) != printing.end()) return L"#(...)";
    printing.push_back(items.get());
    // Takes the array off the list on return and also when an item throws; otherwise its next
    // printing would yield "#(...)". An array that appears twice side by side is therefore printed
    // in full both times.
    struct Done {
      ~Done() { printing.pop_back(); }
    } done;
    std::wstring out = L"#(";
    bool first = true;
    for (const auto& item : *items) {
      if (!first) out += L", ";
      first = false;
      out += item.Repr();
    }
    return out + L")";
  }
  default: return ToText();
  }
}

std::wstring ScriptValue::ToText() const {
  switch (GetKind()) {
  case Kind::Undefined: return L"undefined";
  case Kind::Ok: return L"OK";
  case Kind::Bool: return AsBool() ? L"true" : L"false";
  case Kind::Integer: return std::to_wstring(AsInt());
  case Kind::Float: return FormatNumber(AsFloat());
  case Kind::String: return AsString();
  case Kind::Name: return AsName();
  // Items go through Repr, so strings inside an array keep their quotes even here.
  case Kind::Array: return Repr();
  case Kind::BitArray: return BitArrayText(AsBitArray());
  case Kind::Point3: {
    const ::Point3 p = AsPoint3();
    return L"[" + FormatComponent(p.x) + L"," + FormatComponent(p.y) + L"," + FormatComponent(p.z) + L"]";
  }
  case Kind::Color: {
    const ::Color c = AsColor();
    // Components are scaled by 255 for display: 0.5 prints as 127.5.
    return L"(color " + FormatComponent(c.r * 255.0f) + L" " + FormatComponent(c.g * 255.0f) + L" " +
           FormatComponent(c.b * 255.0f) + L")";
  }
  case Kind::HostObject:
    return IsDeleted() ? L"<Deleted scene object>" : HostObjectAccess::Describe(AsHostObject());
  case Kind::Function: return AsFunction()->Text();
  case Kind::Interface: {
    if (IsDeleted()) return L"<Deleted scene object>";
    FPInterfaceDesc* desc = AsInterface()->GetDesc();
    return L"<Interface:" + (desc ? desc->internal_name.str() : std::wstring(L"?")) + L">";
  }
  case Kind::Object: return AsObject()->Text();
  }
  return L"?";
}

// The table is indexed by the variant's position, so its order must match the alternatives of v_.
// Object comes after the last entry and has to be answered before the lookup.
std::wstring ScriptValue::ClassName() const {
  static const wchar_t* const names[] = {L"UndefinedClass", L"OkClass", L"BooleanClass", L"Integer", L"Float",
                                         L"String", L"Name", L"Array", L"BitArray", L"Point3", L"Color",
                                         L"MAXWrapper", L"Function", L"Interface"};
  if (GetKind() == Kind::Object) return AsObject()->ClassName();
  return names[v_.index()];
}

// Mixed numbers compare as floats, so 1 equals 1.0, while two integers compare exactly because
// float would merge 16777216 and 16777217. Otherwise differing kinds are unequal, even a string
// and a name with the same text.
bool ScriptValue::Equals(const ScriptValue& o) const {
  const Kind a = GetKind(), b = o.GetKind();
  if ((a == Kind::Integer || a == Kind::Float) && (b == Kind::Integer || b == Kind::Float)) {
    if (a == Kind::Integer && b == Kind::Integer) return AsInt() == o.AsInt();
    return AsFloat() == o.AsFloat();
  }
  if (a != b) return false;
  switch (a) {
  case Kind::Undefined:
  case Kind::Ok: return true;
  case Kind::Bool: return AsBool() == o.AsBool();
  case Kind::String: return AsString() == o.AsString();
  case Kind::Name: return SameName(AsName(), o.AsName());
  // Compares the shared pointers: two separate arrays with equal items are not equal.
  case Kind::Array: return AsArray() == o.AsArray();
  case Kind::BitArray: return AsBitArray() == o.AsBitArray();
  case Kind::Point3: return AsPoint3() == o.AsPoint3();
  case Kind::Color: return AsColor() == o.AsColor();
  // By identity, which needs no live object.
  case Kind::HostObject: return std::get<::HostObject>(v_) == std::get<::HostObject>(o.v_);
  case Kind::Function: return AsFunction() == o.AsFunction();
  // Reads the box directly, as AsInterface would throw for a deleted owner.
  case Kind::Interface: return std::get<InterfaceBox>(v_).fpi == std::get<InterfaceBox>(o.v_).fpi;
  case Kind::Object: return AsObject() == o.AsObject();
  default: return false;
  }
}

// The first match wins if a keyword is repeated. The result points into keywords, or is null when
// the name is absent.
const ScriptValue* ScriptArgs::Keyword(std::wstring_view name) const {
  for (const auto& [key, value] : keywords)
    if (SameName(key, name)) return &value;
  return nullptr;
}

void ScriptArgs::CheckCount(std::wstring_view fn, std::size_t n) const { CheckCount(fn, n, n); }

// Counts positional arguments alone. With min 1, max 3 and four given, the message ends in "wanted
// 1 to 3, got 4"; the largest size_t as max means no upper limit.
void ScriptArgs::CheckCount(std::wstring_view fn, std::size_t min, std::size_t max) const {
  const std::size_t got = positional.size();
  if (got >= min && got <= max) return;
  std::wstring wanted = std::to_wstring(min);
  if (max != min) wanted += max == static_cast<std::size_t>(-1) ? L" or more" : L" to " + std::to_wstring(max);
  ThrowScriptError(L"Argument count error: " + std::wstring(fn) + L" wanted " + wanted + L", got " +
                   std::to_wstring(got));
}

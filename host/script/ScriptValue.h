// ScriptValue: one value of the script language. Scalars, strings, names,
// point3s, colours and bit arrays are values; arrays and script objects (file
// streams) are shared (assigning one to a second variable gives two names for
// one array, as scripts expect). Host objects (nodes, reference targets,
// animatables), published interfaces and functions are borrowed references.
#pragma once

#include "core/BitArray.h"
#include "core/Point3.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Animatable;
class ReferenceTarget;
class INode;
class FPInterface;
class ScriptValue;

// A scene object seen by a script. The pointers are views of one object; the
// registered HostObjectHooks fill in the views a value was not made with.
// A script may keep the value after the object is gone (deleted, or a scene
// reset): the value remembers the object's handle, and reading it then
// raises "Attempt to access deleted scene object" instead of touching freed
// memory.
struct HostObject {
  Animatable* anim = nullptr;
  ReferenceTarget* ref = nullptr;
  INode* node = nullptr;
  std::uintptr_t handle = 0; // the object's AnimHandle, set by ScriptValue

  bool IsNull() const { return !anim && !ref && !node; }
  bool operator==(const HostObject& o) const;
};

struct ScriptArgs;

// Something a script can call: a built-in, a script function, a bound method,
// a class.
class ScriptCallable {
public:
  virtual ~ScriptCallable() = default;
  virtual std::wstring Name() const = 0;
  virtual ScriptValue Call(ScriptArgs& args) = 0;
  // The printed form: "name()" for functions.
  virtual std::wstring Text() const { return Name() + L"()"; }
};

// A value the script language owns that is neither a scalar nor a scene
// object (a file stream). Shared by every variable that holds it; it goes
// with the last of them.
class ScriptObject {
public:
  virtual ~ScriptObject() = default;
  // The class name, as classOf prints it ("FileStream").
  virtual std::wstring ClassName() const = 0;
  // The printed form ("<File:/tmp/a.txt>").
  virtual std::wstring Text() const = 0;
};

// The items of an array. A collection the host indexes by its items' names as
// well as by position (a node's modifiers: `modifiers[#bend]`,
// `modifiers["Bend"]`) has namedItems set; plain arrays take positions only.
struct ScriptArrayData : std::vector<ScriptValue> {
  using std::vector<ScriptValue>::vector;
  bool namedItems = false;
};

using NativeFunction = std::function<ScriptValue(ScriptArgs& args)>;

class ScriptValue {
public:
  enum class Kind {
    Undefined, Ok, Bool, Integer, Float, String, Name, Array, BitArray, Point3, Color,
    HostObject, Function, Interface, Object,
  };
  using ArrayData = ScriptArrayData;

  ScriptValue() = default; // undefined
  template <class B>
    requires std::same_as<B, bool>
  ScriptValue(B v) : v_(v) {}
  ScriptValue(int v) : v_(v) {}
  ScriptValue(float v) : v_(v) {}
  ScriptValue(const wchar_t* v) : v_(StringBox{v}) {}
  ScriptValue(std::wstring v) : v_(StringBox{std::move(v)}) {}
  ScriptValue(const ::BitArray& v) : v_(v) {}
  ScriptValue(const ::Point3& v) : v_(v) {}
  ScriptValue(const ::Color& v) : v_(v) {}
  ScriptValue(const ::HostObject& v);
  ScriptValue(FPInterface* v);
  ScriptValue(std::shared_ptr<ScriptObject> v);

  static ScriptValue Ok();
  static ScriptValue Name(std::wstring name);
  static ScriptValue Array(ArrayData items = {});
  static ScriptValue Function(std::shared_ptr<ScriptCallable> fn);
  // A built-in function value named name.
  static ScriptValue Native(std::wstring name, NativeFunction fn);
  // Host objects; a null pointer gives undefined.
  static ScriptValue FromNode(INode* node);
  static ScriptValue FromRefTarget(ReferenceTarget* ref);
  static ScriptValue FromAnimatable(Animatable* anim);

  Kind GetKind() const { return static_cast<Kind>(v_.index()); }
  bool IsUndefined() const { return GetKind() == Kind::Undefined; }
  bool Is(Kind k) const { return GetKind() == k; }

  // Typed reads. Each raises a runtime ScriptError naming the value when the
  // value is of another kind (ints read as floats where a float is wanted).
  bool AsBool() const;
  int AsInt() const;
  float AsFloat() const;
  const std::wstring& AsString() const;
  const std::wstring& AsName() const;
  // A string or a name.
  const std::wstring& AsText() const;
  std::shared_ptr<ArrayData> AsArray() const;
  const ::BitArray& AsBitArray() const;
  ::Point3 AsPoint3() const;
  ::Color AsColor() const;
  // These two raise "Attempt to access deleted scene object" for an object,
  // or the mixin interface of one, that no longer exists.
  const ::HostObject& AsHostObject() const;
  std::shared_ptr<ScriptCallable> AsFunction() const;
  FPInterface* AsInterface() const;
  const std::shared_ptr<ScriptObject>& AsObject() const;

  // Whether the object behind a host object or mixin value is gone (deleted,
  // or a scene reset); false for every other value.
  bool IsDeleted() const;

  // The value printed as print shows it (strings quoted, names with #).
  std::wstring Repr() const;
  // The value as format and "as string" show it (strings bare).
  std::wstring ToText() const;
  // The name of the value's class, for error texts ("Integer", "String").
  std::wstring ClassName() const;

  // Script equality (==): numbers across int and float, strings with case,
  // names without, arrays by identity.
  bool Equals(const ScriptValue& o) const;

private:
  struct UndefinedTag {};
  struct OkTag {};
  struct StringBox { std::wstring s; };
  struct NameBox { std::wstring s; };
  // An interface, with the handle of the animatable it is a mixin of (0 for
  // an interface of its own, such as a core interface, which lives as long
  // as the process).
  struct InterfaceBox {
    FPInterface* fpi;
    std::uintptr_t owner;
  };
  using Storage = std::variant<UndefinedTag, OkTag, bool, int, float, StringBox, NameBox,
                               std::shared_ptr<ArrayData>, ::BitArray, ::Point3, ::Color, ::HostObject,
                               std::shared_ptr<ScriptCallable>, InterfaceBox, std::shared_ptr<ScriptObject>>;
  Storage v_;
};

// The arguments of one call: positional ones in order, keyword ones by name.
struct ScriptArgs {
  std::vector<ScriptValue> positional;
  std::vector<std::pair<std::wstring, ScriptValue>> keywords;

  // The keyword argument of that name (case ignored), or null.
  const ScriptValue* Keyword(std::wstring_view name) const;
  // Raises the argument-count error naming fn unless there are exactly n
  // positional arguments.
  void CheckCount(std::wstring_view fn, std::size_t n) const;
  void CheckCount(std::wstring_view fn, std::size_t min, std::size_t max) const;
};

// Narrows a double to the language's float; beyond the float range it is
// infinite rather than undefined behaviour.
float ToScriptFloat(double v);

// Compares names as scripts do: without regard to case.
bool SameName(std::wstring_view a, std::wstring_view b);

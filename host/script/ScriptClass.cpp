/*
 * Keeps one table of class values and answers classOf and superClassOf from it. The fixed
 * superclasses and value classes are made with the table, scene object classes enter when a module
 * registers them, and other classes are made when a value first needs one. Class values compare by
 * identity, so a lookup hands out the stored pointer instead of building an equal class again.
 * Installing the built-ins publishes the fixed classes as script globals and takes over the colour
 * constructor, which has to be registered by then.
 */
#include "ScriptClass.h"

#include "HostObjectAccess.h"
#include "ScriptBuiltins.h"
#include "ScriptError.h"
#include "ScriptGlobals.h"
#include "refs/Animatable.h"
#include "refs/RefTypes.h"

#include <map>
#include <utility>

namespace {

using K = ScriptValue::Kind;
using ClassPtr = std::shared_ptr<ScriptClass>;

ClassPtr MakeClass(std::wstring name, ClassPtr super = nullptr, NativeFunction constructor = {}) {
  return std::make_shared<ScriptClass>(std::move(name), std::move(super), std::move(constructor));
}

// Every class the engine has made. Built on first use: scene modules
// register their classes while the host library loads.
struct ClassTable {
  // Roots of the value classes, made before the constructor body needs them: superClassOf 5
  // answers number, superClassOf "a" answers value.
  ClassPtr number = MakeClass(L"Number");
  ClassPtr value = MakeClass(L"Value");
  // The superclasses of scene objects, by superclass id.
  std::map<SClass_ID, ClassPtr> supers;
  // The classes of values that are no scene objects, by kind.
  std::map<K, ClassPtr> kinds;
  // Scene object classes, registered or made when classOf first met one.
  std::map<std::pair<SClass_ID, Class_ID>, ClassPtr> objects;
  // Classes known only by name (script objects, functions, interfaces).
  std::map<std::wstring, ClassPtr> named;

  ClassTable() {
    const std::pair<SClass_ID, const wchar_t*> superNames[] = {
        {GEOMOBJECT_CLASS_ID, L"GeometryClass"},
        {SHAPE_CLASS_ID, L"Shape"},
        {HELPER_CLASS_ID, L"Helper"},
        {LIGHT_CLASS_ID, L"Light"},
        {CAMERA_CLASS_ID, L"Camera"},
        {OSM_CLASS_ID, L"Modifier"},
        {WSM_CLASS_ID, L"SpacewarpModifier"},
        {WSM_OBJECT_CLASS_ID, L"SpacewarpObject"},
        {MATERIAL_CLASS_ID, L"Material"},
        {TEXMAP_CLASS_ID, L"TextureMap"},
        {CTRL_FLOAT_CLASS_ID, L"FloatController"},
        {CTRL_POINT3_CLASS_ID, L"Point3Controller"},
        {CTRL_MATRIX3_CLASS_ID, L"Matrix3Controller"},
        {CTRL_POSITION_CLASS_ID, L"PositionController"},
        {CTRL_ROTATION_CLASS_ID, L"RotationController"},
        {CTRL_SCALE_CLASS_ID, L"ScaleController"},
    };
    for (const auto& [sclass, name] : superNames) supers[sclass] = MakeClass(name);
    const std::pair<K, const wchar_t*> kindNames[] = {
        {K::Undefined, L"UndefinedClass"}, {K::Ok, L"OkClass"},   {K::Bool, L"BooleanClass"},
        {K::String, L"String"},            {K::Name, L"Name"},    {K::Array, L"Array"},
        {K::BitArray, L"BitArray"},        {K::Point3, L"Point3"},
    };
    for (const auto& [kind, name] : kindNames) kinds[kind] = MakeClass(name, value);
    kinds[K::Integer] = MakeClass(L"Integer", number);
    kinds[K::Float] = MakeClass(L"Float", number);
  }

  // Null for a superclass id that is not listed; a class made with that result simply has no
  // superclass.
  ClassPtr Super(SClass_ID sclass) const {
    auto it = supers.find(sclass);
    return it == supers.end() ? nullptr : it->second;
  }

  ClassPtr Named(const std::wstring& name) {
    // A new name inserts a null pointer, filled at once, so later calls with the same name get the
    // identical class.
    ClassPtr& c = named[name];
    if (!c) c = MakeClass(name, value);
    return c;
  }
};

ClassTable& Classes() {
  static ClassTable* table = new ClassTable; // never destroyed, as the globals
  return *table;
}

// The class of a scene object: the registered one, or one made on first
// meeting, named after the object's class with blanks as underscores.
ClassPtr ObjectClass(Animatable* anim) {
  ClassTable& table = Classes();
  // The key holds both ids, so one class id under two superclass ids gives two classes. The
  // reference stays valid while others are added, since std::map does not move its entries.
  ClassPtr& c = table.objects[{anim->SuperClassID(), anim->ClassID()}];
  if (!c) {
    MSTR name;
    anim->GetClassName(name, false);
    std::wstring text = name.str();
    for (wchar_t& ch : text)
      if (ch == L' ') ch = L'_';
    c = MakeClass(text.empty() ? L"MAXWrapper" : text, table.Super(anim->SuperClassID()));
  }
  return c;
}

// Answers null only for a class value whose direct superclass is no scene superclass; the other
// branches make a class when they find none.
ClassPtr ClassPtrOf(const ScriptValue& v) {
  ClassTable& table = Classes();
  switch (v.GetKind()) {
  case K::HostObject: {
    const HostObject& obj = v.AsHostObject();
    // The recursion classifies whatever value the baseObject property holds, so a node never
    // answers a class of its own.
    if (obj.node) return ClassPtrOf(HostObjectAccess::GetProperty(obj, L"baseObject"));
    return obj.anim ? ObjectClass(obj.anim) : table.Named(v.ClassName());
  }
  case K::Function:
    // Box has GeometryClass as its superclass and answers that; Integer has Number, which is not
    // among the scene superclasses, so the result is null.
    if (auto c = std::dynamic_pointer_cast<ScriptClass>(v.AsFunction())) {
      // Scene object classes are the ones with a superclass of scene objects.
      for (const auto& [sclass, super] : table.supers)
        if (c->SuperClass() == super) return super;
      return nullptr;
    }
    return table.Named(v.ClassName());
  case K::Object:
  case K::Interface: return table.Named(v.ClassName());
  default: {
    auto it = table.kinds.find(v.GetKind());
    return it != table.kinds.end() ? it->second : table.Named(v.ClassName());
  }
  }
}

} // namespace

ScriptClass::ScriptClass(std::wstring name, std::shared_ptr<ScriptClass> superClass, NativeFunction constructor)
    : name_(std::move(name)), super_(std::move(superClass)), constructor_(std::move(constructor)) {}

ScriptValue ScriptClass::Call(ScriptArgs& args) {
  if (!constructor_) ThrowScriptError(L"No constructor for " + name_);
  return constructor_(args);
}

ScriptValue ScriptClassOf(const ScriptValue& v) { return ScriptValue::Function(ClassPtrOf(v)); }

ScriptValue ScriptSuperClassOf(const ScriptValue& v) {
  // For Box, ClassPtrOf already answers GeometryClass, which has no superclass, so superClassOf
  // Box is undefined.
  const ClassPtr c = ClassPtrOf(v);
  return ScriptValue::Function(c ? c->SuperClass() : nullptr);
}

void RegisterScriptObjectClass(std::wstring_view name, SClass_ID sclass, Class_ID cid, NativeFunction constructor) {
  ClassTable& table = Classes();
  ClassPtr c = MakeClass(std::wstring(name), table.Super(sclass), std::move(constructor));
  // Registering the same pair of ids again replaces the entry. If the next line is the first use
  // of the global table, the built-ins are installed before the name is set, so the registered
  // class replaces a built-in of that name.
  table.objects[{sclass, cid}] = c;
  SetScriptGlobal(name, ScriptValue::Function(std::move(c)));
}

void InstallClassBuiltins() {
  ClassTable& table = Classes();
  // The colour constructor becomes the Color class, so that
  // classOf (color 255 0 0) == Color.
  const std::optional<ScriptValue> color = GetScriptGlobal(L"color");
  // Must be fetched before the loops below: global names ignore case, so publishing Color
  // overwrites the entry of color. The lambda keeps the old function alive.
  const std::shared_ptr<ScriptCallable> makeColor = color ? color->AsFunction() : nullptr;
  table.kinds[K::Color] = MakeClass(L"Color", table.value, [makeColor](ScriptArgs& args) {
    if (!makeColor) ThrowScriptError(L"No constructor for Color");
    return makeColor->Call(args);
  });
  for (const auto& [sclass, c] : table.supers) SetScriptGlobal(c->Name(), ScriptValue::Function(c));
  for (const auto& [kind, c] : table.kinds) SetScriptGlobal(c->Name(), ScriptValue::Function(c));

  RegisterScriptFunction(L"classOf", [](ScriptArgs& args) {
    args.CheckCount(L"classOf", 1);
    return ScriptClassOf(args.positional[0]);
  });
  RegisterScriptFunction(L"superClassOf", [](ScriptArgs& args) {
    args.CheckCount(L"superClassOf", 1);
    return ScriptSuperClassOf(args.positional[0]);
  });
}

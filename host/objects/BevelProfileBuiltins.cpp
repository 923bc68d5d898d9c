// Bevel-profile built-ins of the script language: the constructors
// `bevelProfile` (a modifier; keywords set block parameters by name, and
// name: its stack name) and `bevelProfileData values:#(...)`, the modifier's
// `.profile`, `.outline` and `.sections` (its data objects, each settable),
// and a data object's `.values` (an array of numbers). Installed when the
// host library loads.
#include "BevelProfileModifier.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// Turns a script property name into the modifier's reference index. The -1 for other names is what
// GetProperty and SetProperty test to decline a property, so a reference index must not be
// negative.
int DataRef(std::wstring_view name) {
  if (SameName(name, L"profile")) return BevelProfileModifier::kProfileRef;
  if (SameName(name, L"outline")) return BevelProfileModifier::kOutlineRef;
  if (SameName(name, L"sections")) return BevelProfileModifier::kSectionsRef;
  return -1;
}

// Collects the numbers in a vector of its own, so an item that fails to convert throws before the
// data object is touched.
std::vector<float> ValuesOf(const ScriptValue& value) {
  if (!value.Is(K::Array)) ThrowScriptError(L"values needs an array of numbers, got: " + value.Repr());
  std::vector<float> values;
  for (const ScriptValue& item : *value.AsArray()) values.push_back(item.AsFloat());
  return values;
}

class BevelHooks : public HostObjectHooks {
public:
  // Answers `.values` for a data object and the data slots for a modifier. Any other pairing, such
  // as `.profile` on a data object, gives nullopt, meaning the property is not handled here.
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (auto* data = dynamic_cast<BevelProfileData*>(obj.anim); data && SameName(name, L"values")) {
      ScriptValue::ArrayData items;
      for (float v : data->GetValues()) items.push_back(ScriptValue(v));
      return ScriptValue::Array(std::move(items));
    }
    auto* mod = dynamic_cast<BevelProfileModifier*>(obj.anim);
    const int ref = DataRef(name);
    if (!mod || ref < 0) return std::nullopt;
    return ScriptValue::FromRefTarget(mod->GetReference(ref));
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (auto* data = dynamic_cast<BevelProfileData*>(obj.anim); data && SameName(name, L"values")) {
      data->SetValues(ValuesOf(value));
      return true;
    }
    auto* mod = dynamic_cast<BevelProfileModifier*>(obj.anim);
    const int ref = DataRef(name);
    if (!mod || ref < 0) return false;
    // Anything but a bevel profile data object leaves data null and throws before
    // ReplaceReference, so the slot keeps what it had and a script cannot clear it.
    auto* data = value.Is(K::HostObject) ? dynamic_cast<BevelProfileData*>(value.AsHostObject().ref) : nullptr;
    if (!data) ThrowScriptError(std::wstring(name) + L" needs a bevel profile data object, got: " + value.Repr());
    mod->ReplaceReference(ref, data);
    return true;
  }

  std::optional<std::wstring> Describe(const HostObject& obj) override {
    if (dynamic_cast<BevelProfileData*>(obj.anim)) return std::wstring(L"BevelProfileData");
    return std::nullopt;
  }
};

// Registered by address below, so it has to live as long as the hooks are in use and be defined
// above kInstalled, whose initialiser passes it on.
BevelHooks theBevelHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"bevelProfile", [](ScriptArgs& args) {
    args.CheckCount(L"bevelProfile", 0);
    auto* mod = new BevelProfileModifier;
    const ScriptValue value = ScriptValue::FromRefTarget(mod);
    try {
      // The name is applied first wherever it stands among the keywords, and the loop then skips
      // it: `bevelProfile amount:2 name:"A"` names the modifier and then sets amount.
      if (const ScriptValue* name = args.Keyword(L"name")) mod->SetName(name->AsText().c_str());
      for (const auto& [key, arg] : args.keywords)
        if (!SameName(key, L"name")) HostObjectAccess::SetProperty(value.AsHostObject(), key, arg);
    } catch (...) {
      // The script never receives the modifier when a keyword fails, so it is offered for deletion
      // here before the error travels on.
      mod->MaybeAutoDelete();
      throw;
    }
    return value;
  });
  RegisterScriptFunction(L"bevelProfileData", [](ScriptArgs& args) {
    args.CheckCount(L"bevelProfileData", 0);
    auto* data = new BevelProfileData;
    if (const ScriptValue* values = args.Keyword(L"values")) data->SetValues(ValuesOf(*values));
    return ScriptValue::FromRefTarget(data);
  });
  RegisterHostObjectHooks(&theBevelHooks);
  return true;
}();

} // namespace

// Script built-ins of the host's value modifiers: the constructors `valueMod`,
// `plainValueMod`, `worldValueMod` and `pointEditMod` (`value:` the value,
// `name:` the stack name), the property `.value`, and a node's weights of
// one of its modifiers: `getModWeights node mod` answers an array of floats
// (empty without local data), `setModWeights node mod #(...)` sets them and
// answers false when the node's stacks do not hold mod or mod keeps no local
// data. Installed when the host library loads.
#include "IDerivedObject.h"
#include "ValueModifier.h"
#include "scene/INode.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// Null covers both a value that is no host object and a host object whose reference is something
// other than a ValueModifier.
ValueModifier* ValueModOf(const ScriptValue& v) {
  return v.Is(K::HostObject) ? dynamic_cast<ValueModifier*>(v.AsHostObject().ref) : nullptr;
}

// Shared by the four constructors. No positional arguments are accepted; value and name are
// optional keywords, and without value the modifier keeps its initial 0.
ScriptValue Construct(const wchar_t* fn, ValueModifier::Kind kind, ScriptArgs& args) {
  args.CheckCount(fn, 0);
  auto* mod = new ValueModifier(kind);
  try {
    if (const ScriptValue* value = args.Keyword(L"value")) mod->SetValue(value->AsFloat());
    if (const ScriptValue* name = args.Keyword(L"name")) mod->SetName(name->AsText().c_str());
  } catch (...) {
    // Nothing refers to the new modifier yet, so an exception while reading the keywords would
    // leak it. It is disposed of before the error travels on to the script.
    mod->MaybeAutoDelete();
    throw;
  }
  return ScriptValue::FromRefTarget(mod);
}

// The stack of node that holds mod, and mod's index there; false when none.
bool FindInStacks(INode* node, Modifier* mod, IDerivedObject*& stack, int& index) {
  // Levels are collected in search order: the world-space stack first, then the object-space
  // levels from the node's object reference downwards. The walk ends at null or at the first
  // object that is not a derived object.
  std::vector<IDerivedObject*> levels;
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) levels.push_back(ws);
  for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
    auto* level = static_cast<IDerivedObject*>(obj);
    levels.push_back(level);
    obj = level->GetObjRef();
  }
  // The first match wins, so a modifier that occurs twice in these stacks is found only at its
  // first place.
  for (IDerivedObject* level : levels)
    for (int i = 0; i < level->NumModifiers(); ++i)
      if (level->GetModifier(i) == mod) {
        stack = level;
        index = i;
        return true;
      }
  return false;
}

// Call it after CheckCount, since it indexes the first two positional arguments without a check of
// its own. When it returns, node and mod are both non-null; otherwise it has thrown an error that
// names fn.
void ReadNodeAndMod(ScriptArgs& args, const wchar_t* fn, INode*& node, ValueModifier*& mod) {
  const ScriptValue& n = args.positional[0];
  node = n.Is(K::HostObject) ? n.AsHostObject().node : nullptr;
  if (!node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + n.Repr());
  mod = ValueModOf(args.positional[1]);
  if (!mod) ThrowScriptError(std::wstring(fn) + L" needs a value modifier, got: " + args.positional[1].Repr());
}

// A modifier outside the node's stacks gives the same empty array as one without weights, so a
// script cannot tell the two apart from the answer.
ScriptValue GetWeights(ScriptArgs& args) {
  args.CheckCount(L"getModWeights", 2);
  INode* node = nullptr;
  ValueModifier* mod = nullptr;
  ReadNodeAndMod(args, L"getModWeights", node, mod);
  IDerivedObject* stack = nullptr;
  int index = -1;
  ScriptValue::ArrayData items;
  if (FindInStacks(node, mod, stack, index))
    if (PointWeightsData* data = ValueModifier::WeightsIn(stack, index))
      for (float w : data->weights) items.emplace_back(w);
  return ScriptValue::Array(std::move(items));
}

ScriptValue SetWeights(ScriptArgs& args) {
  args.CheckCount(L"setModWeights", 3);
  INode* node = nullptr;
  ValueModifier* mod = nullptr;
  ReadNodeAndMod(args, L"setModWeights", node, mod);
  const ScriptValue& list = args.positional[2];
  if (!list.Is(K::Array)) ThrowScriptError(L"setModWeights needs an array of numbers, got: " + list.Repr());
  std::vector<float> weights;
  // The whole list is converted before the stack is searched or changed, so an exception from one
  // item leaves the old weights in place.
  for (const ScriptValue& item : *list.AsArray()) weights.push_back(item.AsFloat());
  IDerivedObject* stack = nullptr;
  int index = -1;
  if (!FindInStacks(node, mod, stack, index)) return ScriptValue(false);
  // An empty script array arrives as an empty vector, which makes SetWeightsIn remove the local
  // data and still answer true.
  return ScriptValue(mod->SetWeightsIn(stack, index, std::move(weights)) != FALSE);
}

// Handles the property "value" on value modifiers alone. For other objects or names it answers
// nullopt or false, which marks the request as not handled here.
class ValueModifierHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    auto* mod = dynamic_cast<ValueModifier*>(obj.ref);
    if (!mod || !SameName(name, L"value")) return std::nullopt;
    return ScriptValue(mod->GetValue());
  }
  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    auto* mod = dynamic_cast<ValueModifier*>(obj.ref);
    if (!mod || !SameName(name, L"value")) return false;
    // Goes through SetValue, so an assignment from a script is undoable while the hold is on and
    // reaches the dependents.
    mod->SetValue(value.AsFloat());
    return true;
  }
};

ValueModifierHooks theValueModifierHooks;

// Runs during static initialisation, after theValueModifierHooks above has been constructed,
// because its address is registered here. The lambdas bind a script name and a Kind to Construct,
// which takes more arguments than a script function receives.
[[maybe_unused]] const bool kInstalled = [] {
  using Kind = ValueModifier::Kind;
  RegisterScriptFunction(L"valueMod", [](ScriptArgs& args) { return Construct(L"valueMod", Kind::Value, args); });
  RegisterScriptFunction(L"plainValueMod",
                         [](ScriptArgs& args) { return Construct(L"plainValueMod", Kind::PlainValue, args); });
  RegisterScriptFunction(L"worldValueMod",
                         [](ScriptArgs& args) { return Construct(L"worldValueMod", Kind::WorldValue, args); });
  RegisterScriptFunction(L"pointEditMod",
                         [](ScriptArgs& args) { return Construct(L"pointEditMod", Kind::PointEdit, args); });
  RegisterScriptFunction(L"getModWeights", GetWeights);
  RegisterScriptFunction(L"setModWeights", SetWeights);
  RegisterHostObjectHooks(&theValueModifierHooks);
  return true;
}();

} // namespace

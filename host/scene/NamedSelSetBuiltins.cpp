// Named-selection-set built-ins of the script language: the global
// `selectionSets` (`selectionSets.count`; `selectionSets[i]` or
// `selectionSets["name"]` answers the set's member nodes as an array, or
// undefined when there is no such set; `selectionSets["name"] = #($a, $b)`
// makes the set, or gives an existing one new members, as
// `selectionSets[i] = ...` does for set i), `getNamedSelSetName i`, and
// `deleteItem selectionSets (i | "name")`, which answers whether a set went
// (`deleteItem` also removes item i of an array and answers the array).
// Indices are 1-based. Installed when the host library loads.
#include "INode.h"
#include "NamedSelSetManager.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// The token scripts hold as `selectionSets`; alive for the whole process.
class SelectionSetsToken : public Animatable {
public:
  SClass_ID SuperClassID() override { return 0; }
};

SelectionSetsToken* TheToken() {
  static SelectionSetsToken* const token = new SelectionSetsToken();
  return token;
}

bool IsToken(const HostObject& obj) { return obj.anim == TheToken(); }
bool IsToken(const ScriptValue& v) { return v.Is(K::HostObject) && IsToken(v.AsHostObject()); }

INamedSelectionSetManager* Manager() { return INamedSelectionSetManager::GetInstance(); }

// The 0-based set a script names by 1-based number or by name; -1 for none.
int SetIndexOf(const ScriptValue& index) {
  if (index.Is(K::String) || index.Is(K::Name)) return Manager()->FindNamedSelSet(index.AsText().c_str());
  const int i = index.AsInt() - 1;
  return i >= 0 && i < Manager()->GetNumNamedSelSets() ? i : -1;
}

Tab<INode*> NodesOf(const ScriptValue& value) {
  Tab<INode*> nodes;
  if (!value.Is(K::Array)) ThrowScriptError(L"A selection set needs an array of nodes, got: " + value.Repr());
  for (const ScriptValue& item : *value.AsArray()) {
    if (!item.Is(K::HostObject) || !item.AsHostObject().node)
      ThrowScriptError(L"A selection set needs an array of nodes, got: " + item.Repr());
    nodes.Append(item.AsHostObject().node);
  }
  return nodes;
}

class SelectionSetHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (!IsToken(obj)) return std::nullopt;
    if (SameName(name, L"count")) return ScriptValue(Manager()->GetNumNamedSelSets());
    ThrowScriptError(L"Unknown property: \"" + std::wstring(name) + L"\" in selectionSets");
  }

  std::optional<ScriptValue> GetIndex(const HostObject& obj, const ScriptValue& index) override {
    if (!IsToken(obj)) return std::nullopt;
    Tab<INode*> nodes;
    if (!Manager()->GetNamedSelSetList(nodes, SetIndexOf(index))) return ScriptValue();
    ScriptValue::ArrayData items;
    for (INode* node : nodes) items.push_back(ScriptValue::FromNode(node));
    return ScriptValue::Array(std::move(items));
  }

  bool SetIndex(const HostObject& obj, const ScriptValue& index, const ScriptValue& value) override {
    if (!IsToken(obj)) return false;
    const Tab<INode*> nodes = NodesOf(value);
    if (const int i = SetIndexOf(index); i >= 0) {
      Manager()->ReplaceNamedSelSet(nodes, i);
      return true;
    }
    if (!index.Is(K::String) && !index.Is(K::Name)) ThrowScriptError(L"No selection set " + index.Repr());
    if (!Manager()->AddNewNamedSelSet(nodes, index.AsText().c_str()))
      ThrowScriptError(L"Cannot make a selection set named " + index.Repr());
    return true;
  }

  std::optional<std::wstring> Describe(const HostObject& obj) override {
    if (IsToken(obj)) return std::wstring(L"selectionSets");
    return std::nullopt;
  }
};

SelectionSetHooks theSelectionSetHooks;

ScriptValue DeleteItem(ScriptArgs& args) {
  args.CheckCount(L"deleteItem", 2);
  const ScriptValue& from = args.positional[0];
  if (IsToken(from)) return ScriptValue(Manager()->RemoveNamedSelSet(SetIndexOf(args.positional[1])) != FALSE);
  if (!from.Is(K::Array)) ThrowScriptError(L"deleteItem needs an array or selectionSets, got: " + from.Repr());
  const auto items = from.AsArray();
  const int i = args.positional[1].AsInt();
  if (i < 1 || i > static_cast<int>(items->size())) ThrowScriptError(L"Index out of range: " + args.positional[1].Repr());
  items->erase(items->begin() + (i - 1));
  return from;
}

[[maybe_unused]] const bool kInstalled = [] {
  SetScriptGlobal(L"selectionSets", ScriptValue::FromAnimatable(TheToken()));
  RegisterScriptFunction(L"getNamedSelSetName", [](ScriptArgs& args) {
    args.CheckCount(L"getNamedSelSetName", 1);
    const MCHAR* name = Manager()->GetNamedSelSetName(args.positional[0].AsInt() - 1);
    return name ? ScriptValue(std::wstring(name)) : ScriptValue();
  });
  RegisterScriptFunction(L"deleteItem", DeleteItem);
  RegisterHostObjectHooks(&theSelectionSetHooks);
  return true;
}();

} // namespace

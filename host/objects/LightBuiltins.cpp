// Light built-ins of the script language: the constructors `omniLight`,
// `freeSpot` and `directionalLight` (`omniLight name:"Key" pos:[0,0,50]
// multiplier:2`, other keywords set parameters by name), and a light's
// include/exclude list as `.excludeList` and `.includeList` on its node or
// on the light itself. Reading the property of the list's other mode answers
// undefined; assigning an array of nodes sets the nodes and the mode,
// assigning undefined (or #()) empties the list. Installed when the host
// library loads.
#include "LightObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/ScriptNodes.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

ScriptValue Construct(const wchar_t* fn, int type, ScriptArgs& args) {
  args.CheckCount(fn, 0);
  GenLight* light = GetCOREInterface()->CreateLightObject(type);
  return FinishScriptNode(CreateNamedNode(light, args), args);
}

ExclList* ExclListOf(const HostObject& obj) {
  Animatable* anim = obj.anim;
  if (obj.node) {
    Object* ref = obj.node->GetObjectRef();
    anim = ref ? ref->FindBaseObject() : nullptr;
  }
  auto* light = dynamic_cast<LightObject*>(anim);
  return light ? light->GetExclList() : nullptr;
}

// Which of the two properties name is: 1 include, 0 exclude, -1 neither.
int ListMode(std::wstring_view name) {
  if (SameName(name, L"includeList")) return 1;
  if (SameName(name, L"excludeList")) return 0;
  return -1;
}

Tab<INode*> NodesOf(const ScriptValue& value, std::wstring_view name) {
  Tab<INode*> nodes;
  if (value.IsUndefined()) return nodes;
  if (!value.Is(K::Array)) ThrowScriptError(std::wstring(name) + L" needs an array of nodes, got: " + value.Repr());
  for (const ScriptValue& item : *value.AsArray()) {
    if (!item.Is(K::HostObject) || !item.AsHostObject().node)
      ThrowScriptError(std::wstring(name) + L" needs an array of nodes, got: " + item.Repr());
    nodes.Append(item.AsHostObject().node);
  }
  return nodes;
}

class LightHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    const int mode = ListMode(name);
    ExclList* list = mode >= 0 ? ExclListOf(obj) : nullptr;
    if (!list) return std::nullopt;
    if ((list->TestFlag(EXCL_INCLUDE) ? 1 : 0) != mode) return ScriptValue();
    ScriptValue::ArrayData items;
    for (int i = 0; i < list->Count(); ++i)
      if (INode* node = (*list)[i]) items.push_back(ScriptValue::FromNode(node));
    return ScriptValue::Array(std::move(items));
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    const int mode = ListMode(name);
    ExclList* list = mode >= 0 ? ExclListOf(obj) : nullptr;
    if (!list) return false;
    const Tab<INode*> nodes = NodesOf(value, name);
    list->SetNodes(nodes);
    list->SetFlag(EXCL_INCLUDE, mode == 1 ? TRUE : FALSE);
    return true;
  }
};

LightHooks theLightHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"omniLight", [](ScriptArgs& args) { return Construct(L"omniLight", OMNI_LIGHT, args); });
  RegisterScriptFunction(L"freeSpot", [](ScriptArgs& args) { return Construct(L"freeSpot", FSPOT_LIGHT, args); });
  RegisterScriptFunction(L"directionalLight",
                         [](ScriptArgs& args) { return Construct(L"directionalLight", DIR_LIGHT, args); });
  RegisterHostObjectHooks(&theLightHooks);
  return true;
}();

} // namespace

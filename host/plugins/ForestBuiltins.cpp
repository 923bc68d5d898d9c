// `plants` of a forest object, and of a node whose base object is one: the
// object's own geometry, outside its parameter block (setting it is a
// geometry change). Installed when the host library loads.
#include "ForestObject.h"
#include "objects/Object.h"
#include "scene/INode.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptGlobals.h"

namespace {

ForestObject* ForestOf(const HostObject& obj) {
  if (obj.node) {
    Object* top = obj.node->GetObjectRef();
    return top ? dynamic_cast<ForestObject*>(top->FindBaseObject()) : nullptr;
  }
  return dynamic_cast<ForestObject*>(obj.ref);
}

class ForestHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (!SameName(name, L"plants")) return std::nullopt;
    ForestObject* forest = ForestOf(obj);
    if (!forest) return std::nullopt;
    return ScriptValue(forest->GetPlants());
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (!SameName(name, L"plants")) return false;
    ForestObject* forest = ForestOf(obj);
    if (!forest) return false;
    forest->SetPlants(value.AsInt());
    return true;
  }
};

ForestHooks theHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theHooks);
  return true;
}();

} // namespace

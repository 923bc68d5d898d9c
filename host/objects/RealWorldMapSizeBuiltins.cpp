// `realWorldMapSize` of objects, modifiers and shapes that have the switch,
// and of nodes whose base object has it. Installed when the host library
// loads.
#include "Object.h"
#include "RealWorldMapSize.h"
#include "scene/INode.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptGlobals.h"

namespace {

RealWorldMapSizeSwitch* SwitchOf(const HostObject& obj) {
  if (obj.node) {
    Object* top = obj.node->GetObjectRef();
    return top ? RealWorldMapSizeOf(top->FindBaseObject()) : nullptr;
  }
  return RealWorldMapSizeOf(obj.ref);
}

class RealWorldMapSizeHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (!SameName(name, L"realWorldMapSize")) return std::nullopt;
    RealWorldMapSizeSwitch* sw = SwitchOf(obj);
    if (!sw) return std::nullopt;
    return ScriptValue(sw->Get() != FALSE);
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (!SameName(name, L"realWorldMapSize")) return false;
    RealWorldMapSizeSwitch* sw = SwitchOf(obj);
    if (!sw) return false;
    sw->Set(value.AsBool());
    return true;
  }
};

RealWorldMapSizeHooks theHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theHooks);
  return true;
}();

} // namespace

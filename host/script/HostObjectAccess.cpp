/*
 * Resolves names on host objects in a fixed order: the registered hooks are asked first, then the
 * published interfaces those hooks list for the object. The first one to answer wins, so
 * registration order decides between equal names. Interface members are found through the
 * interface's descriptor, and FPBridge does the actual call, read or write.
 */
#include "HostObjectAccess.h"

#include "FPBridge.h"
#include "ScriptError.h"

namespace {

// A published function bound to its interface: what obj.Function gives.
class InterfaceFunction : public ScriptCallable {
public:
  InterfaceFunction(FPInterface* fpi, const FPFunctionDef& def) : fpi_(fpi), id_(def.ID), name_(def.internal_name.str()) {}
  std::wstring Name() const override { return name_; }
  // Looks the function up again by id on each call, so the value holds no pointer into the
  // descriptor. The interface itself is borrowed and must outlive this value.
  ScriptValue Call(ScriptArgs& args) override {
    FPInterfaceDesc* desc = fpi_->GetDesc();
    const FPFunctionDef* def = desc ? desc->FindFunction(id_) : nullptr;
    if (!def) ThrowScriptError(L"No such function: " + name_);
    return FPBridge::CallFunction(fpi_, *def, args);
  }

private:
  FPInterface* fpi_;
  FunctionID id_;
  std::wstring name_;
};

// Keeps hook order and drops null entries; an interface listed by two hooks appears twice.
std::vector<FPInterface*> InterfacesOf(const HostObject& obj) {
  std::vector<FPInterface*> all;
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    for (FPInterface* fpi : h->GetInterfaces(obj))
      if (fpi) all.push_back(fpi);
  return all;
}

} // namespace

namespace HostObjectAccess {

void Complete(HostObject& obj) {
  // Every hook runs, with no early stop, so later hooks see what earlier ones filled in.
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks()) h->Complete(obj);
}

ScriptValue GetProperty(const HostObject& obj, std::wstring_view name) {
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    if (auto v = h->GetProperty(obj, name)) return *v;
  for (FPInterface* fpi : InterfacesOf(obj)) {
    FPInterfaceDesc* desc = fpi->GetDesc();
    // An interface's own name is tried before its members, but one interface at a time, so a
    // member of an earlier interface hides a later interface of that name.
    if (desc && SameName(desc->internal_name.str(), name)) return ScriptValue(fpi);
    if (auto v = GetInterfaceMember(fpi, name)) return *v;
  }
  ThrowScriptError(L"Unknown property: \"" + std::wstring(name) + L"\" in " + Describe(obj));
}

void SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) {
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    if (h->SetProperty(obj, name, value)) return;
  // False from an interface means it has no such property, and the search goes on.
  for (FPInterface* fpi : InterfacesOf(obj))
    if (SetInterfaceProperty(fpi, name, value)) return;
  ThrowScriptError(L"Unknown property: \"" + std::wstring(name) + L"\" in " + Describe(obj));
}

std::wstring Describe(const HostObject& obj) {
  for (HostObjectHooks* h : ScriptGlobalsAccess::Hooks())
    if (auto text = h->Describe(obj)) return *text;
  return obj.node ? L"<node>" : L"<object>";
}

std::optional<ScriptValue> GetInterfaceMember(FPInterface* fpi, std::wstring_view name) {
  FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
  if (!desc) return std::nullopt;
  // The descriptor lookup takes a terminated string, which a string_view does not guarantee.
  const std::wstring key(name);
  // A property hides a function of the same name.
  if (const FPPropDef* prop = desc->FindProperty(key.c_str())) return FPBridge::GetProperty(fpi, *prop);
  if (const FPFunctionDef* def = desc->FindFunction(key.c_str()))
    return ScriptValue::Function(std::make_shared<InterfaceFunction>(fpi, *def));
  return std::nullopt;
}

bool SetInterfaceProperty(FPInterface* fpi, std::wstring_view name, const ScriptValue& value) {
  FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
  if (!desc) return false;
  const std::wstring key(name);
  // Only properties are searched, so assigning to a function name answers false.
  const FPPropDef* prop = desc->FindProperty(key.c_str());
  if (!prop) return false;
  FPBridge::SetProperty(fpi, *prop, value);
  return true;
}

} // namespace HostObjectAccess

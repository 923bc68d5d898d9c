// External-reference object built-ins of the script language: the
// constructor `xrefObject` (`xrefObject name:"Far" fileName:"trees.max"
// objectName:"Oak"`) and the object's properties on it and on its node:
// `.fileName` and `.objectName` (setting either re-paths the item, which then
// waits for the manager's update), `.proxyFileName`, `.proxyObjectName`,
// `.displayProxy`, `.renderProxy`, `.useLocal`, and the read-only
// `.waitsForUpdate` and `.updateCount`. Installed when the host library
// loads.
#include "XRefObject.h"
#include "scene/INode.h"
#include "scene/ScriptNodes.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

XRefObject* XRefOf(const HostObject& obj) {
  Animatable* anim = obj.anim;
  if (obj.node) {
    Object* ref = obj.node->GetObjectRef();
    anim = ref ? ref->FindBaseObject() : nullptr;
  }
  return dynamic_cast<XRefObject*>(anim);
}

ScriptValue Text(const MSTR& s) { return ScriptValue(std::wstring(s.data())); }

class XRefHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    XRefObject* x = XRefOf(obj);
    if (!x) return std::nullopt;
    const XRefObject::State& s = x->GetState();
    if (SameName(name, L"fileName")) return Text(s.file);
    if (SameName(name, L"objectName")) return Text(s.item);
    if (SameName(name, L"proxyFileName")) return Text(s.proxyFile);
    if (SameName(name, L"proxyObjectName")) return Text(s.proxyItem);
    if (SameName(name, L"displayProxy")) return ScriptValue(s.displayProxy != 0);
    if (SameName(name, L"renderProxy")) return ScriptValue(s.renderProxy != 0);
    if (SameName(name, L"useLocal")) return ScriptValue(s.useLocal != 0);
    if (SameName(name, L"waitsForUpdate")) return ScriptValue(s.waiting != FALSE);
    if (SameName(name, L"updateCount")) return ScriptValue(s.updates);
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    XRefObject* x = XRefOf(obj);
    if (!x) return false;
    const XRefObject::State& s = x->GetState();
    if (SameName(name, L"fileName")) x->SetSource(MSTR(value.AsText().c_str()), s.item);
    else if (SameName(name, L"objectName")) x->SetSource(s.file, MSTR(value.AsText().c_str()));
    else if (SameName(name, L"proxyFileName")) x->SetProxyFile(MSTR(value.AsText().c_str()));
    else if (SameName(name, L"proxyObjectName")) x->SetProxyItemName(MSTR(value.AsText().c_str()));
    else if (SameName(name, L"displayProxy")) x->SetDisplayProxy(value.AsBool() ? 1 : 0);
    else if (SameName(name, L"renderProxy")) x->SetRenderProxy(value.AsBool() ? 1 : 0);
    else if (SameName(name, L"useLocal")) x->SetUseLocal(value.AsBool() ? 1 : 0);
    else if (SameName(name, L"waitsForUpdate") || SameName(name, L"updateCount"))
      ThrowScriptError(L"Cannot set read-only property: " + std::wstring(name));
    else return false;
    return true;
  }
};

XRefHooks theXRefHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"xrefObject", [](ScriptArgs& args) {
    args.CheckCount(L"xrefObject", 0);
    // The source is the new item's first: set at once, it waits for nothing.
    const ScriptValue* file = args.Keyword(L"fileName");
    const ScriptValue* item = args.Keyword(L"objectName");
    auto* xref = new XRefObject(MSTR(file ? file->AsText().c_str() : L""), MSTR(item ? item->AsText().c_str() : L""));
    return FinishScriptNode(CreateNamedNode(xref, args), args, {L"fileName", L"objectName"});
  });
  RegisterHostObjectHooks(&theXRefHooks);
  return true;
}();

} // namespace

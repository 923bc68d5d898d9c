// Modifier-stack built-ins of the script language: `cloth` makes the cloth
// modifier's stand-in (`name:` its stack name); `instance node` makes a new
// node that shares node's object, modifier stack included (`name:`, else the
// node's name made unique); `collapseStack node` replaces the node's
// object-space stack by a copy of its base object (the stand-in evaluates no
// geometry, so the collapsed object is that copy). Installed when the host
// library loads.
#include "ClothModifier.h"
#include "IDerivedObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

INode* NodeArg(const ScriptValue& v, std::wstring_view fn) {
  if (v.Is(K::HostObject) && v.AsHostObject().node) return v.AsHostObject().node;
  ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
}

ScriptValue MakeCloth(ScriptArgs& args) {
  args.CheckCount(L"cloth", 0);
  auto* mod = new ClothModifier();
  if (const ScriptValue* name = args.Keyword(L"name")) {
    try {
      mod->SetName(name->AsText().c_str());
    } catch (...) {
      mod->MaybeAutoDelete();
      throw;
    }
  }
  return ScriptValue::FromRefTarget(mod);
}

ScriptValue MakeInstance(ScriptArgs& args) {
  args.CheckCount(L"instance", 1);
  INode* node = NodeArg(args.positional[0], L"instance");
  Object* shared = node->GetObjectRef();
  if (!shared) ThrowScriptError(L"instance: " + args.positional[0].Repr() + L" has no object");
  Interface* ip = GetCOREInterface();
  INode* copy = ip->CreateObjectNode(shared);
  MSTR name;
  if (const ScriptValue* given = args.Keyword(L"name")) {
    name = given->AsText().c_str();
  } else {
    name = MSTR(node->GetName());
    ip->MakeNameUnique(name);
  }
  copy->SetName(name.data());
  copy->SetNodeTM(ip->GetTime(), node->GetNodeTM(ip->GetTime()));
  return ScriptValue::FromNode(copy);
}

ScriptValue CollapseStack(ScriptArgs& args) {
  args.CheckCount(L"collapseStack", 1);
  INode* node = NodeArg(args.positional[0], L"collapseStack");
  Object* top = node->GetObjectRef();
  if (!top || top->SuperClassID() != GEN_DERIVOB_CLASS_ID) return ScriptValue(false);
  Object* base = top->FindBaseObject();
  DefaultRemapDir remap;
  auto* collapsed = base ? dynamic_cast<Object*>(remap.CloneRef(base)) : nullptr;
  if (!collapsed) ThrowScriptError(L"collapseStack: the base object of " + args.positional[0].Repr() + L" cannot be copied");
  node->SetObjectRef(collapsed);
  return ScriptValue(true);
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"cloth", MakeCloth);
  RegisterScriptFunction(L"instance", MakeInstance);
  RegisterScriptFunction(L"collapseStack", CollapseStack);
  return true;
}();

} // namespace

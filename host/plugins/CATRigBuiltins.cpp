// Script built-ins of the rig stand-in: `catRig name:"Rig"` makes a rig's
// parent node; `catBone <rig node> name:"Spine" [hub:true] [parent:<node>]`
// adds a bone (or hub) to that rig, linked under parent or the rig's parent
// node. Settings are reached through the parent controller's mixins
// (`$Rig.controller.SetCATUnits 2.0`); bones move as any node does.
#include "CATRig.h"

#include "scene/INode.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

INode* NodeArg(const ScriptValue& v, std::wstring_view what) {
  INode* node = v.Is(ScriptValue::Kind::HostObject) ? v.AsHostObject().node : nullptr;
  if (!node) ThrowScriptError(std::wstring(what) + L" needs a node, got: " + v.Repr());
  return node;
}

std::wstring NameArg(ScriptArgs& args, const wchar_t* fallback) {
  const ScriptValue* name = args.Keyword(L"name");
  return name ? name->AsText() : std::wstring(fallback);
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"catRig", [](ScriptArgs& args) {
    args.CheckCount(L"catRig", 0);
    return ScriptValue::FromNode(CreateCATRig(NameArg(args, L"CATParent").c_str()));
  });
  RegisterScriptFunction(L"catBone", [](ScriptArgs& args) {
    args.CheckCount(L"catBone", 1);
    INode* rigNode = NodeArg(args.positional[0], L"catBone");
    auto* rig = dynamic_cast<CATParentControl*>(rigNode->GetTMController());
    if (!rig) ThrowScriptError(L"catBone needs a rig's parent node, got: " + args.positional[0].Repr());
    const ScriptValue* hub = args.Keyword(L"hub");
    const ScriptValue* parent = args.Keyword(L"parent");
    INode* parentNode = parent ? NodeArg(*parent, L"catBone parent:") : nullptr;
    return ScriptValue::FromNode(
        CreateCATBone(rig, NameArg(args, L"Bone").c_str(), hub && hub->AsBool(), parentNode));
  });
  return true;
}();

} // namespace

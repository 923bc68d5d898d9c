// Script built-ins of the rig stand-in: `catRig name:"Rig"` makes a rig's
// parent node; `catBone <rig node> name:"Spine" [hub:true] [parent:<node>]`
// adds a bone (or hub) to that rig, linked under parent or the rig's parent
// node. `catLimb <hub node> name:"LeftArm" [arm:true] [footprints:true]`
// adds a limb to a hub and answers it; `catGetLimb <hub node> n` answers
// the hub's n-th limb (one-based). Settings, layers and limbs are reached
// through their mixins (`$Rig.controller.SetCATUnits 2.0`,
// `($Rig.controller.GetLayer 1).SetLayerName "Walk"`,
// `(catGetLimb $Pelvis 1).CreateIKTarget()`,
// `(($Rig.controller.GetLayer 3).GetBranch "Pelvis/Body/Pitch").weldedLeaves = 0`);
// bones move as any node does.
#include "CATLimbs.h"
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
  auto hubOf = [](const ScriptValue& v, const wchar_t* what) {
    INode* node = NodeArg(v, what);
    auto* hub = dynamic_cast<CATHubControl*>(node->GetTMController());
    if (!hub) ThrowScriptError(std::wstring(what) + L" needs a hub node of a rig, got: " + v.Repr());
    return hub;
  };
  RegisterScriptFunction(L"catLimb", [hubOf](ScriptArgs& args) {
    args.CheckCount(L"catLimb", 1);
    CATHubControl* hub = hubOf(args.positional[0], L"catLimb");
    const ScriptValue* arm = args.Keyword(L"arm");
    const ScriptValue* footprints = args.Keyword(L"footprints");
    return ScriptValue::FromRefTarget(CreateCATLimb(hub, NameArg(args, L"Limb").c_str(), arm && arm->AsBool(),
                                                    footprints && footprints->AsBool()));
  });
  RegisterScriptFunction(L"catGetLimb", [hubOf](ScriptArgs& args) {
    args.CheckCount(L"catGetLimb", 2);
    IParamBlock2* block = hubOf(args.positional[0], L"catGetLimb")->GetParamBlock(0);
    const int n = args.positional[1].AsInt();
    if (n < 1 || n > block->Count(CATHubControl::kLimbs))
      ThrowScriptError(L"catGetLimb: no limb " + std::to_wstring(n) + L" on that hub");
    return ScriptValue::FromRefTarget(block->GetReferenceTarget(CATHubControl::kLimbs, 0, n - 1));
  });
  return true;
}();

} // namespace

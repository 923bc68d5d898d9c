// Script built-ins of the objects that look at a target and of the object
// families without data-driven constructors elsewhere: `freeCamera`,
// `targetCamera` and `targetSpot`, with `gravity` (a space warp) and `spray`
// (a particle system). `targetCamera name:"Cam" pos:[0,-100,50]
// target:[0,0,0] fov:60` makes the camera's node and its target node
// "Cam.Target" at target (the origin when absent); the camera's node gets a
// LookAtControl that looks at the target node. Other keywords set
// parameters by name. Installed when the host library loads.
#include "CameraObject.h"
#include "LightObject.h"
#include "ParticleSystem.h"
#include "SpaceWarpObject.h"
#include "TargetObject.h"
#include "anim/LookAtControl.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/ScriptNodes.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

#include <functional>

namespace {

using K = ScriptValue::Kind;

// The target node at the target: keyword, looked at through a new
// LookAtControl on looker; the looker then goes to pos:.
void AddTarget(INode* looker, ScriptArgs& args, std::wstring_view fn) {
  INode* target = GetCOREInterface()->CreateObjectNode(new TargetObject);
  target->SetName((MSTR(looker->GetName()).str() + L".Target").c_str());
  if (const ScriptValue* at = args.Keyword(L"target")) {
    if (!at->Is(K::Point3)) ThrowScriptError(std::wstring(fn) + L" needs a position as target:, got: " + at->Repr());
    PlaceNode(target, at->AsPoint3());
  }
  auto* lookAt = new LookAtControl();
  lookAt->SetTarget(target);
  looker->SetTMController(lookAt);
}

ScriptValue Construct(const wchar_t* fn, ScriptArgs& args, const std::function<Object*()>& make, bool targeted) {
  args.CheckCount(fn, 0);
  INode* node = CreateNamedNode(make(), args);
  if (targeted) AddTarget(node, args, fn);
  PlaceNodeAtKeyword(node, args);
  const ScriptValue value = ScriptValue::FromNode(node);
  for (const auto& [key, arg] : args.keywords) {
    if (SameName(key, L"name") || SameName(key, L"pos") || (targeted && SameName(key, L"target"))) continue;
    HostObjectAccess::SetProperty(value.AsHostObject(), key, arg);
  }
  return value;
}

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"freeCamera", [](ScriptArgs& args) {
    return Construct(L"freeCamera", args, [] { return new SimpleCamera(FALSE); }, false);
  });
  RegisterScriptFunction(L"targetCamera", [](ScriptArgs& args) {
    return Construct(L"targetCamera", args, [] { return new SimpleCamera(TRUE); }, true);
  });
  RegisterScriptFunction(L"targetSpot", [](ScriptArgs& args) {
    return Construct(L"targetSpot", args, [] { return GetCOREInterface()->CreateLightObject(1); }, true);
  });
  RegisterScriptFunction(L"gravity", [](ScriptArgs& args) {
    return Construct(L"gravity", args, [] { return new GravityWarp; }, false);
  });
  RegisterScriptFunction(L"spray", [](ScriptArgs& args) {
    return Construct(L"spray", args, [] { return new SprayParticles; }, false);
  });
  return true;
}();

} // namespace

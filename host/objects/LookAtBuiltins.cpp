// Script built-ins of the objects that look at a target and of the object
// families without data-driven constructors elsewhere: `freeCamera`,
// `targetCamera` and `targetSpot`, with `gravity` (a space warp) and `spray`
// (a particle system). `targetCamera name:"Cam" pos:[0,-100,50]
// target:[0,0,0] fov:60` makes the camera's node and its target node
// "Cam.Target" at target (the origin when absent); the camera's node gets a
// LookAtControl that looks at the target node. Other keywords set
// parameters by name.
//
// `node.target` is the node's look-at target (undefined when the node has
// no LookAtControl or it looks at nothing); assigning a node gives the node
// a LookAtControl looking at it (keeping its position) or re-targets the one
// it has, undefined leaves the node looking at nothing. A camera's `.type`
// is #free or #target (assigning switches it, undoable). Installed when the
// host library loads.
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
#include <optional>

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

Object* BaseObjectOf(const HostObject& obj) {
  if (obj.node) return obj.node->GetObjectRef() ? obj.node->GetObjectRef()->FindBaseObject() : nullptr;
  return dynamic_cast<Object*>(obj.anim);
}

class LookAtHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (obj.node && SameName(name, L"target")) {
      auto* lookAt = dynamic_cast<LookAtControl*>(obj.node->GetTMController());
      INode* target = lookAt ? lookAt->GetTarget() : nullptr;
      return target ? ScriptValue::FromNode(target) : ScriptValue();
    }
    auto* camera = SameName(name, L"type") ? dynamic_cast<CameraObject*>(BaseObjectOf(obj)) : nullptr;
    if (!camera) return std::nullopt;
    return ScriptValue::Name(camera->Type() == SimpleCamera::kFree ? L"free" : L"target");
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (obj.node && SameName(name, L"target")) {
      SetTarget(obj.node, value);
      return true;
    }
    auto* camera = SameName(name, L"type") ? dynamic_cast<CameraObject*>(BaseObjectOf(obj)) : nullptr;
    if (!camera) return false;
    if (!value.Is(K::Name) || !(SameName(value.AsName(), L"free") || SameName(value.AsName(), L"target")))
      ThrowScriptError(L"a camera's type is #free or #target, got: " + value.Repr());
    camera->SetType(SameName(value.AsName(), L"free") ? SimpleCamera::kFree : SimpleCamera::kTarget);
    return true;
  }

private:
  static void SetTarget(INode* looker, const ScriptValue& value) {
    INode* target = nullptr;
    if (!value.IsUndefined()) {
      if (!value.Is(K::HostObject) || !value.AsHostObject().node)
        ThrowScriptError(L"target needs a node, got: " + value.Repr());
      target = value.AsHostObject().node;
      if (target == looker) ThrowScriptError(L"a node cannot look at itself");
    }
    if (auto* lookAt = dynamic_cast<LookAtControl*>(looker->GetTMController())) {
      lookAt->SetTarget(target);
      return;
    }
    if (!target) return;
    auto* lookAt = new LookAtControl();
    if (Control* old = looker->GetTMController()) lookAt->Copy(old);
    lookAt->SetTarget(target);
    looker->SetTMController(lookAt);
  }
};

LookAtHooks theLookAtHooks;

ScriptValue Construct(const wchar_t* fn, ScriptArgs& args, const std::function<Object*()>& make, bool targeted) {
  args.CheckCount(fn, 0);
  INode* node = CreateNamedNode(make(), args);
  if (!targeted) return FinishScriptNode(node, args);
  AddTarget(node, args, fn);
  return FinishScriptNode(node, args, {L"target"});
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
  RegisterHostObjectHooks(&theLookAtHooks);
  RegisterScriptFunction(L"gravity", [](ScriptArgs& args) {
    return Construct(L"gravity", args, [] { return new GravityWarp; }, false);
  });
  RegisterScriptFunction(L"spray", [](ScriptArgs& args) {
    return Construct(L"spray", args, [] { return new SprayParticles; }, false);
  });
  return true;
}();

} // namespace

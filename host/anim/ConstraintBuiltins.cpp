// Script access to the Euler controller's axis order and the constraints'
// targets: `c.axisOrder` (read and set), `c.targetCount`,
// `c.appendTarget node` and `c.deleteTarget i` (1-based); the link
// constraint's links: `c.linkCount`, `c.addLink node frame` and
// `c.deleteLink i` (1-based).
// Installed when the host library loads, through the script engine's
// extension points.
#include "ConstraintControl.h"
#include "EulerControl.h"
#include "LinkControl.h"
#include "scene/INode.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// Asks for each constraint interface in turn and returns the first one found, or null when anim is
// null or has none; GetProperty then treats the property as unknown.
IConstraintTargets* TargetsOf(Animatable* anim) {
  if (!anim) return nullptr;
  for (const Interface_ID& id : {PATH_CONSTRAINT_INTERFACE, POSITION_CONSTRAINT_INTERFACE,
                                 ORIENTATION_CONSTRAINT_INTERFACE, LOOKAT_CONSTRAINT_INTERFACE})
    if (auto* targets = static_cast<IConstraintTargets*>(anim->GetInterface(id))) return targets;
  return nullptr;
}

IEulerControl* EulerOf(Animatable* anim) {
  return anim ? static_cast<IEulerControl*>(anim->GetInterface(EULER_CONTROL_INTERFACE)) : nullptr;
}

// Only a host object that carries a node passes; any other value ends in a script error quoting
// it, so callers can use the result unchecked.
INode* NodeArg(const ScriptValue& v, std::wstring_view fn) {
  INode* node = v.Is(K::HostObject) ? v.AsHostObject().node : nullptr;
  if (!node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
  return node;
}

// `at time` takes frames; the host runs at 30 frames a second.
constexpr TimeValue kTicksPerFrame = TIME_TICKSPERSEC / 30;

std::optional<ScriptValue> LinkProperty(LinkControl* link, std::wstring_view name) {
  if (SameName(name, L"linkCount")) return ScriptValue(link->GetLinkCount());
  // The closures below copy this string because name is only a view and may be gone when the
  // script calls the function.
  const std::wstring fn(name);
  if (SameName(name, L"addLink"))
    return ScriptValue::Native(fn, [link, fn](ScriptArgs& args) {
      args.CheckCount(fn, 2);
      // Fractional frames are kept until the cast, which drops any part of a tick: frame 15
      // becomes 15 * kTicksPerFrame, half a second.
      const TimeValue start = static_cast<TimeValue>(args.positional[1].AsFloat() * static_cast<float>(kTicksPerFrame));
      if (!link->AddLink(NodeArg(args.positional[0], fn), start))
        ThrowScriptError(fn + L": the constraint cannot link to " + args.positional[0].Repr());
      return ScriptValue::Ok();
    });
  if (SameName(name, L"deleteLink"))
    return ScriptValue::Native(fn, [link, fn](ScriptArgs& args) {
      args.CheckCount(fn, 1);
      // Script index 1 is link 0 here. The range is left to DeleteLink, whose false answer becomes
      // the script error.
      if (!link->DeleteLink(args.positional[0].AsInt() - 1))
        ThrowScriptError(fn + L": no link " + args.positional[0].Repr());
      return ScriptValue::Ok();
    });
  return std::nullopt;
}

class ConstraintHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    // Node objects are left out; only a bare controller gets these properties.
    if (obj.node) return std::nullopt;
    if (IEulerControl* euler = EulerOf(obj.anim); euler && SameName(name, L"axisOrder"))
      return ScriptValue(euler->GetOrder());
    // A link controller is answered here for good, so it never reaches the target properties
    // below, even for a name LinkProperty does not know.
    if (auto* link = dynamic_cast<LinkControl*>(obj.anim)) return LinkProperty(link, name);
    IConstraintTargets* targets = TargetsOf(obj.anim);
    if (!targets) return std::nullopt;
    if (SameName(name, L"targetCount")) return ScriptValue(targets->GetNumTargets());
    const std::wstring fn(name);
    if (SameName(name, L"appendTarget"))
      return ScriptValue::Native(fn, [targets, fn](ScriptArgs& args) {
        args.CheckCount(fn, 1);
        if (!targets->AppendTarget(NodeArg(args.positional[0], fn)))
          ThrowScriptError(fn + L": the constraint cannot follow " + args.positional[0].Repr());
        return ScriptValue::Ok();
      });
    if (SameName(name, L"deleteTarget"))
      return ScriptValue::Native(fn, [targets, fn](ScriptArgs& args) {
        args.CheckCount(fn, 1);
        if (!targets->DeleteTarget(args.positional[0].AsInt() - 1))
          ThrowScriptError(fn + L": no target " + args.positional[0].Repr());
        return ScriptValue::Ok();
      });
    return std::nullopt;
  }

  // Only axisOrder can be set; false is the answer for nodes, for controllers without the Euler
  // interface and for other names, and nothing is changed then.
  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    IEulerControl* euler = obj.node ? nullptr : EulerOf(obj.anim);
    if (!euler || !SameName(name, L"axisOrder")) return false;
    euler->SetOrder(value.AsInt());
    return true;
  }
};

ConstraintHooks theConstraintHooks;

// Initialised after theConstraintHooks because both are in one file and this comes later, so the
// registered object is already constructed.
[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theConstraintHooks);
  return true;
}();

} // namespace

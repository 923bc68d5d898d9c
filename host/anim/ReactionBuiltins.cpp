// Script access to reaction controllers: `c.driver` (read and set: the
// controller whose value drives it), `c.reactionCount`,
// `c.addReaction driverValue value` and `c.setReaction i driverValue value`
// (1-based), a value being a number or a point3.
// Installed when the host library loads, through the script engine's
// extension points.
#include "ReactionControl.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// A number fills only the first component, the one a float reaction reads, so 2.5 becomes {2.5, 0,
// 0, 0}; a point3 fills the first three.
ReactionSet::Reaction ReactionArgs(const ScriptValue& driverValue, const ScriptValue& value) {
  ReactionSet::Reaction r;
  r.driverValue = driverValue.AsFloat();
  if (value.Is(K::Point3)) {
    const Point3 p = value.AsPoint3();
    r.value = {p.x, p.y, p.z, 0.0f};
  } else {
    r.value = {value.AsFloat(), 0.0f, 0.0f, 0.0f};
  }
  return r;
}

class ReactionHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    // Only an object without a node, whose anim is a ReactionControl with a ReactionSet, gets past
    // these checks; for the rest even a listed name gives nullopt.
    auto* reaction = obj.node ? nullptr : dynamic_cast<ReactionControl*>(obj.anim);
    ReactionSet* set = reaction ? reaction->GetReactions() : nullptr;
    if (!set) return std::nullopt;
    if (SameName(name, L"driver")) return ScriptValue::FromRefTarget(reaction->GetDriver());
    if (SameName(name, L"reactionCount")) return ScriptValue(static_cast<int>(set->Reactions().size()));
    // The functions below keep their own copy of the name, because name is only a view and may end
    // before the script calls them.
    const std::wstring fn(name);
    if (SameName(name, L"addReaction"))
      return ScriptValue::Native(fn, [set, fn](ScriptArgs& args) {
        args.CheckCount(fn, 2);
        set->AddReaction(ReactionArgs(args.positional[0], args.positional[1]));
        return ScriptValue::Ok();
      });
    if (SameName(name, L"setReaction"))
      return ScriptValue::Native(fn, [set, fn](ScriptArgs& args) {
        args.CheckCount(fn, 3);
        // Index 1 sets entry 0. Index 0 becomes -1, which SetReaction refuses, so the script gets
        // an error showing the number it wrote.
        if (!set->SetReaction(args.positional[0].AsInt() - 1, ReactionArgs(args.positional[1], args.positional[2])))
          ThrowScriptError(fn + L": no reaction " + args.positional[0].Repr());
        return ScriptValue::Ok();
      });
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    auto* reaction = obj.node ? nullptr : dynamic_cast<ReactionControl*>(obj.anim);
    if (!reaction || !SameName(name, L"driver")) return false;
    // A value that is no host object, or one without a ref, ends in the error, so a script cannot
    // clear the driver this way.
    ReferenceTarget* driver = value.Is(K::HostObject) ? value.AsHostObject().ref : nullptr;
    if (!driver || !reaction->SetDriver(driver))
      ThrowScriptError(L"A reaction cannot be driven by " + value.Repr());
    return true;
  }
};

// Must stand above kInstalled: objects in one source file are initialized in the order written,
// and that initializer registers this one.
ReactionHooks theReactionHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterHostObjectHooks(&theReactionHooks);
  return true;
}();

} // namespace

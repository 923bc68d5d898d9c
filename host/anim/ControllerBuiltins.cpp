// Controller built-ins of the script language: the controller constructors
// (`linear_float()`, `prs()`, `position_list()` ...), the `animate on` and
// `at time` contexts, `x.prop.controller` for animatable parameters and a
// node's transform parts (`$Box001.height.controller`, `$.pos.controller`,
// `$.controller`), a controller's `value`, a list's `count`, `active`,
// `available.controller` (appends) and its entry methods (names, active
// entry, weights, delete, cut and paste), `numKeys`, and the
// printed form of controllers.
// Installed when the host library loads, through the script engine's
// extension points.
#include "AnimateMode.h"
#include "DefaultControllers.h"
#include "KeyControl.h"
#include "ListControl.h"
#include "PRSControl.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

#include <cmath>

namespace {

using K = ScriptValue::Kind;

// `at time` takes frames; the host runs at 30 frames a second.
constexpr TimeValue kTicksPerFrame = TIME_TICKSPERSEC / 30;

// Each name serves twice: as the script function's name and as the class name that Construct looks
// up. The lookup happens when a script makes the call, so the classes need not be registered
// before these functions are.
constexpr const wchar_t* kConstructors[] = {
    L"Linear_Float",  L"Linear_Point3", L"Linear_Position", L"Linear_Rotation", L"Linear_Scale", L"prs",
    L"Float_List",    L"Point3_List",   L"Position_List",   L"Rotation_List",   L"Scale_List",
    L"Euler_XYZ",     L"Path_Constraint", L"Position_Constraint", L"Orientation_Constraint", L"LookAt_Constraint",
    L"Link_Constraint", L"Link_Transform", L"Float_Layer",
    L"Float_Reaction", L"Point3_Reaction", L"Position_Reaction", L"Rotation_Reaction", L"Scale_Reaction",
};

TimeValue Now() { return GetCOREInterface()->GetTime(); }

// Control::GetInterface returns its this pointer as void*, so casting straight back to Control* is
// exact. Anything that is not a controller gives null.
Control* AsControl(Animatable* anim) { return anim ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr; }

// The checked way from a script value to a controller: it returns a non-null pointer or throws, so
// callers need no test of their own. The argument what only names the culprit in the message.
Control* ControlArg(const ScriptValue& v, std::wstring_view what) {
  Control* c = v.Is(K::HostObject) ? AsControl(v.AsHostObject().anim) : nullptr;
  if (!c) ThrowScriptError(std::wstring(what) + L" needs a controller, got: " + v.Repr());
  return c;
}

IListControl* ListOf(Animatable* anim) {
  return anim ? static_cast<IListControl*>(anim->GetInterface(LIST_CONTROL_INTERFACE)) : nullptr;
}

// A parameter named name among anim's blocks; a node's are its base object's.
bool FindParam(Animatable* anim, std::wstring_view name, IParamBlock2*& block, ParamID& id) {
  if (auto* node = dynamic_cast<INode*>(anim)) {
    Object* obj = node->GetObjectRef();
    anim = obj ? obj->FindBaseObject() : nullptr;
  }
  if (!anim) return false;
  // NameToIndex takes a terminated string, which a string_view does not guarantee, hence the copy.
  const std::wstring key(name);
  for (int b = 0; b < anim->NumParamBlocks(); ++b) {
    IParamBlock2* pb = anim->GetParamBlock(b);
    ParamBlockDesc2* desc = pb ? pb->GetDesc() : nullptr;
    const int index = desc ? desc->NameToIndex(key.c_str()) : -1;
    if (index < 0) continue;
    block = pb;
    id = desc->IndextoID(index);
    return true;
  }
  return false;
}

// "height.controller" → "height"; empty when name is not of that form.
std::wstring_view ControllerOf(std::wstring_view name) {
  constexpr std::wstring_view suffix = L".controller";
  // A bare ".controller" is refused as well, since nothing would be left as the name. The result
  // is a view into the caller's text and lives no longer than that text.
  if (name.size() <= suffix.size()) return {};
  if (!SameName(name.substr(name.size() - suffix.size()), suffix)) return {};
  return name.substr(0, name.size() - suffix.size());
}

bool IsPositionName(std::wstring_view n) { return SameName(n, L"pos") || SameName(n, L"position"); }

// The transform part of a node's controller named part, or null.
Control* TransformPart(INode* node, std::wstring_view part) {
  Control* tm = node->GetTMController();
  if (!tm) return nullptr;
  if (IsPositionName(part)) return tm->GetPositionController();
  if (SameName(part, L"rotation")) return tm->GetRotationController();
  if (SameName(part, L"scale")) return tm->GetScaleController();
  return nullptr;
}

// c takes over from old (its keys, its value, or old itself as a list's
// first entry) unless they are the same. A controller already in use
// elsewhere is shared as it is: taking over would change it for its other
// users too.
void TakeOver(Control* c, Control* old) {
  // Must run before c is assigned to its new place: from then on c would have a dependent, and the
  // copy would be skipped.
  if (old && c != old && !c->HasDependents()) c->Copy(old);
}

// Returns false when the node has no transform controller or part is not one of its parts, which
// lets SetProperty go on to try a parameter of that name. A refused controller throws instead.
bool SetTransformPart(INode* node, std::wstring_view part, Control* c) {
  Control* tm = node->GetTMController();
  if (!tm) return false;
  Control* old = TransformPart(node, part);
  // For an unknown part old is null, so c is still untouched when the function returns false
  // below.
  TakeOver(c, old);
  BOOL ok = FALSE;
  if (IsPositionName(part)) ok = tm->SetPositionController(c);
  else if (SameName(part, L"rotation")) ok = tm->SetRotationController(c);
  else if (SameName(part, L"scale")) ok = tm->SetScaleController(c);
  else return false;
  if (!ok) ThrowScriptError(L"Cannot use this controller for " + std::wstring(part));
  return true;
}

// Gives the parameter controller c; a parameter without one first gets the
// default controller holding its value, so that c takes that over.
void SetParamController(IParamBlock2* pb, ParamID id, Control* c, std::wstring_view name) {
  Control* old = pb->GetController(id);
  if (!old) {
    const ParamType2 type = pb->GetParameterType(id);
    // Types that are not float-controlled are given a Point3 controller; if that does not suit the
    // parameter, the SetController call below refuses it.
    Control* start = IsFloatControlledType(type) ? NewDefaultFloatController() : NewDefaultPoint3Controller();
    if (!pb->SetController(id, 0, start, TRUE)) {
      // The parameter did not take start, so nothing else holds it and it is deleted here before
      // the throw.
      start->DeleteThis();
      ThrowScriptError(L"The parameter " + std::wstring(name) + L" cannot be animated");
    }
    old = start;
  }
  TakeOver(c, old);
  if (!pb->SetController(id, 0, c, FALSE))
    ThrowScriptError(L"Cannot use this controller for the parameter " + std::wstring(name));
}

// GetValue writes through a void*, so the super class must pick a variable of the matching type.
// Path and position constraints read as a Point3; orientation and look-at constraints, being
// rotation controllers, reach the default case and throw.
ScriptValue ControllerValue(Control* c) {
  Interval valid = FOREVER;
  switch (c->SuperClassID()) {
  case CTRL_FLOAT_CLASS_ID: {
    float f = 0.0f;
    c->GetValue(Now(), &f, valid);
    return f;
  }
  case CTRL_POINT3_CLASS_ID:
  case CTRL_POSITION_CLASS_ID: {
    Point3 p;
    c->GetValue(Now(), &p, valid);
    return p;
  }
  default: ThrowScriptError(L"A script cannot hold the value of this controller");
  }
}

void SetControllerValue(Control* c, const ScriptValue& v) {
  switch (c->SuperClassID()) {
  case CTRL_FLOAT_CLASS_ID: {
    // The script value is converted first, so one that does not convert throws before the
    // controller is touched. SetValue runs with its defaults: a committed, absolute value.
    float f = v.AsFloat();
    c->SetValue(Now(), &f);
    return;
  }
  case CTRL_POINT3_CLASS_ID:
  case CTRL_POSITION_CLASS_ID: {
    Point3 p = v.AsPoint3();
    c->SetValue(Now(), &p);
    return;
  }
  default: ThrowScriptError(L"A script cannot set the value of this controller");
  }
}

// An entry index of a list from a script (1-based).
int EntryArg(IListControl* list, const ScriptValue& v, std::wstring_view fn) {
  const int i = v.AsInt();
  // Scripts count entries from 1 and the list from 0. With three entries, 1 to 3 become 0 to 2,
  // while 0 and 4 throw; on an empty list every index throws.
  if (i < 1 || i > list->GetListCount()) ThrowScriptError(std::wstring(fn) + L": no entry " + v.Repr());
  return i - 1;
}

// Looks up a list method by name and returns it as a callable value already bound to this list;
// nothing runs until the script calls it. An unknown name gives nullopt, so the property counts as
// not found.
std::optional<ScriptValue> ListMethod(IListControl* list, std::wstring_view name) {
  const std::wstring fn(name);
  // Wraps a body as a native function. The name is captured as a string of its own because the
  // call comes later, when the view passed in may be gone.
  auto method = [&](auto body) {
    return ScriptValue::Native(fn, [fn, body](ScriptArgs& args) { return body(args, fn); });
  };
  if (SameName(name, L"getName"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      return ScriptValue(list->GetName(EntryArg(list, args.positional[0], f)).str());
    });
  if (SameName(name, L"setName"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 2);
      list->SetName(EntryArg(list, args.positional[0], f), MSTR(args.positional[1].AsText()));
      return ScriptValue::Ok();
    });
  if (SameName(name, L"setActive"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      list->SetActive(EntryArg(list, args.positional[0], f));
      return ScriptValue::Ok();
    });
  if (SameName(name, L"delete"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      list->DeleteItem(EntryArg(list, args.positional[0], f));
      return ScriptValue::Ok();
    });
  if (SameName(name, L"cut"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      list->CutItem(EntryArg(list, args.positional[0], f));
      return ScriptValue::Ok();
    });
  if (SameName(name, L"paste"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      // This is a place to insert at, not an existing entry: EntryArg would refuse every index on
      // an empty list. Only the shift from 1-based to 0-based is done here, and the range is left
      // to PasteItem.
      list->PasteItem(args.positional[0].AsInt() - 1);
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getWeight"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      // Weights are read at the current time, so inside an `at time` block the block's time
      // applies; setWeight works the same way.
      return ScriptValue(list->GetWeight(EntryArg(list, args.positional[0], f), Now()));
    });
  if (SameName(name, L"setWeight"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 2);
      list->SetWeight(EntryArg(list, args.positional[0], f), Now(), args.positional[1].AsFloat());
      return ScriptValue::Ok();
    });
  if (SameName(name, L"getSubCtrl"))
    return method([list](ScriptArgs& args, const std::wstring& f) {
      args.CheckCount(f, 1);
      return ScriptValue::FromRefTarget(list->GetSubCtrl(EntryArg(list, args.positional[0], f)));
    });
  return std::nullopt;
}

// Adds controller properties to host objects. Returning nullopt or false means the name is not
// handled here, while a name that is handled but given a bad value throws.
class ControllerHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    if (INode* node = obj.node) {
      if (SameName(name, L"controller")) return ScriptValue::FromRefTarget(node->GetTMController());
      // ControllerOf gives an empty view for names without the suffix; these match no part and go
      // on to the checks below.
      const std::wstring_view part = ControllerOf(name);
      if (IsPositionName(part) || SameName(part, L"rotation") || SameName(part, L"scale"))
        return ScriptValue::FromRefTarget(TransformPart(node, part));
    }
    // Reached by nodes too: for "height.controller" on a node, FindParam searches the blocks of
    // the node's base object.
    if (const std::wstring_view param = ControllerOf(name); !param.empty()) {
      IParamBlock2* pb = nullptr;
      ParamID id = -1;
      if (FindParam(obj.anim, param, pb, id)) return ScriptValue::FromRefTarget(pb->GetController(id));
      return std::nullopt;
    }
    // Nodes stop here, so `value`, `count` and the list methods exist only on controllers
    // themselves.
    Control* c = obj.node ? nullptr : AsControl(obj.anim);
    if (!c) return std::nullopt;
    if (SameName(name, L"value")) return ControllerValue(c);
    if (IListControl* list = ListOf(c)) {
      if (SameName(name, L"count")) return ScriptValue(list->GetListCount());
      // The list counts from 0 and scripts from 1, so entry 0 reads as 1. SetProperty undoes the
      // shift through EntryArg.
      if (SameName(name, L"active")) return ScriptValue(list->GetActive() + 1);
      return ListMethod(list, name);
    }
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    if (INode* node = obj.node) {
      if (SameName(name, L"controller")) {
        Control* c = ControlArg(value, L"controller");
        // Checked before TakeOver, so a controller of the wrong class is refused without having
        // been changed.
        if (c->SuperClassID() != CTRL_MATRIX3_CLASS_ID)
          ThrowScriptError(L"A node's controller must be a transform controller, got: " + value.Repr());
        TakeOver(c, node->GetTMController());
        node->SetTMController(c);
        return true;
      }
      const std::wstring_view part = ControllerOf(name);
      // A false result means the name is no transform part, and the parameter lookup below gets
      // its turn.
      if (!part.empty() && SetTransformPart(node, part, ControlArg(value, name))) return true;
    }
    if (const std::wstring_view param = ControllerOf(name); !param.empty()) {
      // Tested before the parameter lookup, because "available" stands for the free place at the
      // end of a list, not for a stored parameter. Each assignment appends one more entry.
      if (IListControl* list = ListOf(obj.node ? nullptr : obj.anim); list && SameName(param, L"available")) {
        if (list->AppendItem(ControlArg(value, name), MSTR()) < 0)
          ThrowScriptError(L"This list cannot hold " + value.Repr());
        return true;
      }
      IParamBlock2* pb = nullptr;
      ParamID id = -1;
      // For objects other than nodes the parameter is looked up before the value is checked, so an
      // unknown name returns false instead of complaining about the value.
      if (!FindParam(obj.anim, param, pb, id)) return false;
      SetParamController(pb, id, ControlArg(value, name), param);
      return true;
    }
    Control* c = obj.node ? nullptr : AsControl(obj.anim);
    if (!c) return false;
    if (SameName(name, L"value")) {
      SetControllerValue(c, value);
      return true;
    }
    if (IListControl* list = ListOf(c); list && SameName(name, L"active")) {
      list->SetActive(EntryArg(list, value, L"active"));
      return true;
    }
    return false;
  }

  // "Controller:Linear_Float".
  std::optional<std::wstring> Describe(const HostObject& obj) override {
    Control* c = obj.node ? nullptr : AsControl(obj.anim);
    if (!c) return std::nullopt;
    MSTR className;
    // Asks for the class name that is not localized, so the printed form does not change with the
    // host's language.
    c->GetClassName(className, false);
    return L"Controller:" + className.str();
  }
};

// Registered by address, so it has to be a lasting object. It stands above kInstalled because
// objects in one source file are initialised in order.
ControllerHooks theControllerHooks;

ScriptValue AnimateContext(ScriptContextCall& call) {
  // Keeps the mode found on entry instead of assuming it was off, so nested `animate` blocks each
  // put back what surrounded them.
  const bool was = IsAnimateModeOn();
  call.setting.AsBool() ? AnimateOn() : AnimateOff();
  auto restore = [was] { was ? AnimateOn() : AnimateOff(); };
  try {
    ScriptValue v = call.body();
    restore();
    return v;
  } catch (...) {
    // A script error must not leave the mode switched, so it is restored here too before the error
    // travels on.
    restore();
    throw;
  }
}

ScriptValue AtTimeContext(ScriptContextCall& call) {
  Interface* ip = GetCOREInterface();
  const TimeValue was = ip->GetTime();
  // Read before the time is moved, so a setting that is no number throws with the time unchanged.
  const float frames = call.setting.AsFloat();
  // Fractions of a frame are allowed: 2.5 means two and a half times kTicksPerFrame, rounded to
  // the nearest tick.
  ip->SetTime(static_cast<TimeValue>(std::lround(frames * static_cast<float>(kTicksPerFrame))));
  try {
    ScriptValue v = call.body();
    ip->SetTime(was);
    return v;
  } catch (...) {
    ip->SetTime(was);
    throw;
  }
}

ScriptValue Construct(const wchar_t* name, ScriptArgs& args) {
  args.CheckCount(name, 0);
  ClassDesc* cd = GetClassDirectory().FindClassByName(name);
  // Create returns void* made from an Animatable*, so it has to be cast back to exactly that type
  // before anything else.
  auto* anim = cd ? static_cast<Animatable*>(cd->Create(FALSE)) : nullptr;
  if (!AsControl(anim)) {
    // The new object has no other holder yet, so one that turns out not to be a controller is
    // deleted before the throw.
    if (anim) anim->DeleteThis();
    ThrowScriptError(std::wstring(L"Cannot create ") + name);
  }
  return ScriptValue::FromRefTarget(AsControl(anim));
}

[[maybe_unused]] const bool kInstalled = [] {
  // The lambda keeps only the pointer, which stays valid because the names are string literals.
  for (const wchar_t* name : kConstructors)
    RegisterScriptFunction(name, [name](ScriptArgs& args) { return Construct(name, args); });
  RegisterScriptFunction(L"numKeys", [](ScriptArgs& args) {
    args.CheckCount(L"numKeys", 1);
    Control* c = ControlArg(args.positional[0], L"numKeys");
    if (auto* f = dynamic_cast<FloatKeyControl*>(c)) return ScriptValue(f->NumKeys());
    if (auto* p = dynamic_cast<Point3KeyControl*>(c)) return ScriptValue(p->NumKeys());
    if (auto* r = dynamic_cast<RotationKeyControl*>(c)) return ScriptValue(r->NumKeys());
    if (auto* s = dynamic_cast<ScaleKeyControl*>(c)) return ScriptValue(s->NumKeys());
    // Controllers of none of these key types, such as constraints, answer -1, which tells them
    // apart from a key controller with 0 keys.
    return ScriptValue(-1);
  });
  RegisterScriptContext(L"animate", AnimateContext);
  RegisterScriptContext(L"at time", AtTimeContext);
  RegisterHostObjectHooks(&theControllerHooks);
  return true;
}();

} // namespace

// Boolean built-ins of the script language: the constructors `booleanObject`
// (geometry) and `shapeBoolean`, `addBooleanOperand boolean operandNode`
// (the node's object becomes the last operand, named after the node, and
// the node is deleted), and on a Boolean or its node `.operandNames` and
// `.operandsOff` (arrays; assigning one renames or switches the operands in
// order), `.soloOperand` (1-based, 0 for none; anything else is an error)
// and `.operandCount`.
// Installed when the host library loads.
#include "BooleanObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/ScriptNodes.h"
#include "script/HostObjectAccess.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

// Scripts may hand over a node or a bare object. For a node the search goes down to the base
// object, so a Boolean beneath modifiers is still found. A node without an object gives null,
// which BooleanOperandsOf answers with null.
Animatable* BaseOf(const HostObject& obj) {
  if (!obj.node) return obj.anim;
  Object* ref = obj.node->GetObjectRef();
  return ref ? ref->FindBaseObject() : nullptr;
}

ScriptValue Construct(const wchar_t* fn, Object* obj, ScriptArgs& args) {
  args.CheckCount(fn, 0);
  return FinishScriptNode(CreateNamedNode(obj, args), args);
}

// The length must match exactly: with three operands an array of two throws. The callers fetch the
// array before their loops, so a wrong length changes no operand.
std::shared_ptr<ScriptValue::ArrayData> ArrayOf(const ScriptValue& value, std::wstring_view name, int count) {
  if (!value.Is(K::Array) || static_cast<int>(value.AsArray()->size()) != count)
    ThrowScriptError(std::wstring(name) + L" needs an array of " + std::to_wstring(count) + L" items, got: " + value.Repr());
  return value.AsArray();
}

class BooleanHooks : public HostObjectHooks {
public:
  // An empty optional means that this hook has no answer, either because the object is no Boolean
  // or because the name is not one of its properties.
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    BooleanOperands* ops = BooleanOperandsOf(BaseOf(obj));
    if (!ops) return std::nullopt;
    const BooleanOperands::State& s = ops->GetState();
    if (SameName(name, L"operandNames")) {
      ScriptValue::ArrayData items;
      for (const MSTR& n : s.names) items.push_back(ScriptValue(std::wstring(n.data())));
      return ScriptValue::Array(std::move(items));
    }
    if (SameName(name, L"operandsOff")) {
      ScriptValue::ArrayData items;
      for (BOOL off : s.off) items.push_back(ScriptValue(off != FALSE));
      return ScriptValue::Array(std::move(items));
    }
    // The stored index is zero-based with -1 for none, so adding 1 gives 0 for none and 1 for the
    // first operand.
    if (SameName(name, L"soloOperand")) return ScriptValue(s.solo + 1);
    if (SameName(name, L"operandCount")) return ScriptValue(ops->Count());
    return std::nullopt;
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    BooleanOperands* ops = BooleanOperandsOf(BaseOf(obj));
    if (!ops) return false;
    if (SameName(name, L"operandNames")) {
      const auto items = ArrayOf(value, name, ops->Count());
      // Each differing name is a change of its own, with its own message and, while holding, its
      // own undo record. Names that stay the same cost neither.
      for (int i = 0; i < ops->Count(); ++i) ops->SetName(i, MSTR((*items)[static_cast<std::size_t>(i)].AsText().c_str()));
    } else if (SameName(name, L"operandsOff")) {
      const auto items = ArrayOf(value, name, ops->Count());
      for (int i = 0; i < ops->Count(); ++i) ops->SetOff(i, (*items)[static_cast<std::size_t>(i)].AsBool() ? TRUE : FALSE);
    } else if (SameName(name, L"soloOperand")) {
      // The range is checked here because SetSolo quietly turns an outside index into none. With
      // three operands 0 to 3 pass: 2 is stored as 1, and 0 as -1.
      const int solo = value.AsInt();
      if (solo < 0 || solo > ops->Count())
        ThrowScriptError(L"soloOperand needs 0 (none) or an operand from 1 to " + std::to_wstring(ops->Count()) +
                         L", got: " + value.Repr());
      ops->SetSolo(solo - 1);
    } else if (SameName(name, L"operandCount")) {
      // Throwing, rather than returning false, tells the script that the property exists but
      // cannot be set.
      ThrowScriptError(L"Cannot set read-only property: operandCount");
    } else {
      return false;
    }
    return true;
  }
};

// Registration keeps this address, so the object has static lifetime. It stands before kInstalled
// because statics in one source file are initialized in order.
BooleanHooks theBooleanHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"booleanObject",
                         [](ScriptArgs& args) { return Construct(L"booleanObject", new GeomBoolean, args); });
  RegisterScriptFunction(L"shapeBoolean",
                         [](ScriptArgs& args) { return Construct(L"shapeBoolean", new ShapeBoolean, args); });
  RegisterScriptFunction(L"addBooleanOperand", [](ScriptArgs& args) {
    args.CheckCount(L"addBooleanOperand", 2);
    const ScriptValue& b = args.positional[0];
    const ScriptValue& o = args.positional[1];
    // The kind is tested first, so AsHostObject is reached only for a host object.
    BooleanOperands* ops = b.Is(K::HostObject) ? BooleanOperandsOf(BaseOf(b.AsHostObject())) : nullptr;
    if (!ops) ThrowScriptError(L"addBooleanOperand needs a Boolean, got: " + b.Repr());
    // The operand must be a node, since the node supplies the name and is deleted afterwards. A
    // bare object leaves this null and is refused below.
    INode* operand = o.Is(K::HostObject) ? o.AsHostObject().node : nullptr;
    Object* obj = operand ? operand->GetObjectRef() : nullptr;
    // The Boolean's own node is refused: it would become its own operand and then be deleted.
    if (!obj || operand == b.AsHostObject().node)
      ThrowScriptError(L"addBooleanOperand needs another node with an object, got: " + o.Repr());
    // Add comes before DeleteNode: the Boolean must already reference the object when the node
    // lets go of it, and the name is read while the node still exists.
    ops->Add(obj, MSTR(operand->GetName()));
    GetCOREInterface()->DeleteNode(operand);
    return ScriptValue::Ok();
  });
  RegisterHostObjectHooks(&theBooleanHooks);
  return true;
}();

} // namespace

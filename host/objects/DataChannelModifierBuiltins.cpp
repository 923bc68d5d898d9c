// Script built-ins of the data channel modifier's operators (the modifier
// itself is the script class `DataChannelModifier`, its list the table
// property `.operators`): `dataChannelOperator name:"..."` makes one, and an
// operator answers `.name` and `.deleted`; `deleteDataChannelOperator op`
// marks it deleted in its list (undoable). Installed when the host library
// loads.
#include "DataChannelModifier.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

namespace {

using K = ScriptValue::Kind;

DataChannelOperator* OperatorOf(const ScriptValue& v) {
  return v.Is(K::HostObject) ? dynamic_cast<DataChannelOperator*>(v.AsHostObject().ref) : nullptr;
}

class OperatorHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    auto* op = dynamic_cast<DataChannelOperator*>(obj.ref);
    if (!op) return std::nullopt;
    if (SameName(name, L"name")) return ScriptValue(op->GetOperatorName().str());
    if (SameName(name, L"deleted")) return ScriptValue(op->IsDeleted());
    return std::nullopt;
  }
  bool SetProperty(const HostObject&, std::wstring_view, const ScriptValue&) override { return false; }
};

OperatorHooks theOperatorHooks;

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"dataChannelOperator", [](ScriptArgs& args) {
    args.CheckCount(L"dataChannelOperator", 0);
    const ScriptValue* name = args.Keyword(L"name");
    return ScriptValue::FromRefTarget(new DataChannelOperator(name ? name->AsText().c_str() : L""));
  });
  RegisterScriptFunction(L"deleteDataChannelOperator", [](ScriptArgs& args) {
    args.CheckCount(L"deleteDataChannelOperator", 1);
    DataChannelOperator* op = OperatorOf(args.positional[0]);
    if (!op) ThrowScriptError(L"deleteDataChannelOperator needs an operator, got: " + args.positional[0].Repr());
    op->MarkDeleted();
    return ScriptValue::Ok();
  });
  RegisterHostObjectHooks(&theOperatorHooks);
  return true;
}();

} // namespace

// Particle Flow in the script language: the constructors PFSource, PFEvent,
// PFAction, PFTest and PFSystem (each makes its object with a node of its
// own, name: naming it), and the interfaces' functions as methods of a node
// (or object) whose object answers them, positions counted from 1:
//   event.numActions()  event.getAction i  event.appendAction node
//   event.insertAction node i  event.removeAction i
//   event.isActionActive i  event.activateAction i onOff
//   source.numActionLists()  source.getActionList i
//   source.appendActionList eventNode  source.removeActionList i
//   test.getNextActionList()  test.setNextActionList eventNode
//   test.clearNextActionList()
// (a source answers the action functions for its own actions). Installed
// when the host library loads.
#include "ClassDirectory.h"
#include "PFActionList.h"
#include "PFSource.h"
#include "PFSystem.h"
#include "scene/ScriptNodes.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"

#include <optional>

namespace {

using K = ScriptValue::Kind;

// Finds the Particle Flow object behind a script value. A node takes precedence over obj.anim, and
// FindBaseObject goes down to the base object before GetPFObject is asked. It answers null when
// there is no object at all, which GetProperty takes as "not ours".
Object* PFObjectOf(const HostObject& obj) {
  Object* object = nullptr;
  if (obj.node) object = obj.node->GetObjectRef();
  else object = dynamic_cast<Object*>(obj.anim);
  return object ? GetPFObject(object->FindBaseObject()) : nullptr;
}

// Unwraps a node argument. A value of another kind and a host object without a node end in the
// same script error, so callers can pass the result on without a null test. fn only names the
// method in the message.
INode* NodeArg(const ScriptValue& v, std::wstring_view fn) {
  INode* node = v.Is(K::HostObject) ? v.AsHostObject().node : nullptr;
  if (!node) ThrowScriptError(std::wstring(fn) + L" needs a node, got: " + v.Repr());
  return node;
}

// A script position (from 1) as the interface's index.
int IndexArg(const ScriptValue& v) { return v.AsInt() - 1; }

// Wraps body as a native script function that checks the argument count first. The bodies index
// a.positional directly and rely on that check, so count must cover the highest position they
// read. The name is captured by value because the function outlives this call.
ScriptValue Method(std::wstring name, size_t count, std::function<ScriptValue(ScriptArgs&)> body) {
  return ScriptValue::Native(name, [name, count, body](ScriptArgs& args) {
    args.CheckCount(name, count);
    return body(args);
  });
}

// Binds the method called name to list without running it. The result holds the bare list pointer,
// so the object must still exist when the script makes the call. No match answers nullopt, which
// lets GetProperty try the next interface.
std::optional<ScriptValue> ListMethod(IPFActionList* list, std::wstring_view name) {
  if (SameName(name, L"numActions")) return Method(L"numActions", 0, [list](ScriptArgs&) { return ScriptValue(list->NumActions()); });
  if (SameName(name, L"getAction"))
    return Method(L"getAction", 1, [list](ScriptArgs& a) {
      // Position 1 becomes index 0. IndexArg does no range check, so position 0 reaches the list
      // as -1.
      return ScriptValue::FromNode(list->GetAction(IndexArg(a.positional[0])));
    });
  if (SameName(name, L"appendAction"))
    return Method(L"appendAction", 1, [list](ScriptArgs& a) {
      return ScriptValue(list->AppendAction(NodeArg(a.positional[0], L"appendAction")));
    });
  if (SameName(name, L"insertAction"))
    return Method(L"insertAction", 2, [list](ScriptArgs& a) {
      // Both arguments are converted before the list is touched: insertAction n 3 inserts at index
      // 2, and an argument that is not a node changes nothing.
      return ScriptValue(list->InsertAction(NodeArg(a.positional[0], L"insertAction"), IndexArg(a.positional[1])));
    });
  if (SameName(name, L"removeAction"))
    return Method(L"removeAction", 1, [list](ScriptArgs& a) {
      return ScriptValue(list->RemoveAction(IndexArg(a.positional[0])));
    });
  if (SameName(name, L"isActionActive"))
    return Method(L"isActionActive", 1, [list](ScriptArgs& a) {
      return ScriptValue(list->IsActionActive(IndexArg(a.positional[0])));
    });
  if (SameName(name, L"activateAction"))
    return Method(L"activateAction", 2, [list](ScriptArgs& a) {
      return ScriptValue(list->ActivateAction(IndexArg(a.positional[0]), a.positional[1].AsBool()));
    });
  return std::nullopt;
}

// Works as ListMethod does, for objects that hold a set of action lists. The lists are passed in
// and out as nodes.
std::optional<ScriptValue> SetMethod(IPFActionListSet* set, std::wstring_view name) {
  if (SameName(name, L"numActionLists"))
    return Method(L"numActionLists", 0, [set](ScriptArgs&) { return ScriptValue(set->NumActionLists()); });
  if (SameName(name, L"getActionList"))
    return Method(L"getActionList", 1, [set](ScriptArgs& a) {
      return ScriptValue::FromNode(set->GetActionList(IndexArg(a.positional[0])));
    });
  if (SameName(name, L"appendActionList"))
    return Method(L"appendActionList", 1, [set](ScriptArgs& a) {
      return ScriptValue(set->AppendActionList(NodeArg(a.positional[0], L"appendActionList")));
    });
  if (SameName(name, L"removeActionList"))
    return Method(L"removeActionList", 1, [set](ScriptArgs& a) {
      return ScriptValue(set->RemoveActionList(IndexArg(a.positional[0])));
    });
  return std::nullopt;
}

// The test's functions also take the node the test was reached through, so it is bound along with
// the test. It is null when the script holds the object without a node.
std::optional<ScriptValue> TestMethod(IPFTest* test, INode* node, std::wstring_view name) {
  if (SameName(name, L"getNextActionList"))
    return Method(L"getNextActionList", 0, [test, node](ScriptArgs&) {
      return ScriptValue::FromNode(test->GetNextActionList(node));
    });
  if (SameName(name, L"setNextActionList"))
    return Method(L"setNextActionList", 1, [test, node](ScriptArgs& a) {
      // The order matters: the event's node comes first, the test's own node second. Both are
      // INode pointers, so the compiler would not notice a swap.
      return ScriptValue(test->SetNextActionList(NodeArg(a.positional[0], L"setNextActionList"), node));
    });
  if (SameName(name, L"clearNextActionList"))
    return Method(L"clearNextActionList", 0, [test, node](ScriptArgs&) {
      test->ClearNextActionList(node);
      return ScriptValue::Ok();
    });
  return std::nullopt;
}

// Offers the interfaces' functions as properties: reading one yields a bound method, which the
// script then calls.
class ParticleFlowHooks : public HostObjectHooks {
public:
  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    Object* pf = PFObjectOf(obj);
    if (!pf) return std::nullopt;
    // Each interface is tried in turn, so an object with several answers the names of all of them.
    // The three groups share no name, so their order does not affect the result. The static_cast
    // is unchecked: the ID asked for and the type named must belong together.
    if (auto* list = static_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)))
      if (auto m = ListMethod(list, name)) return m;
    if (auto* set = static_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE)))
      if (auto m = SetMethod(set, name)) return m;
    if (auto* test = static_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)))
      if (auto m = TestMethod(test, obj.node, name)) return m;
    return std::nullopt;
  }
};

// Registered by address, so it needs static lifetime. It stands before kInstalled because objects
// in one source file are constructed in the order of their definitions.
ParticleFlowHooks theParticleFlowHooks;

// Makes scriptName a constructor in the script language. The class is looked up at each call
// rather than here, because at static initialisation the file that registers it may not have run
// yet. scriptName is captured as a pointer and must therefore be a literal or live as long.
void RegisterConstructor(const wchar_t* scriptName, SClass_ID sclass, Class_ID cid) {
  RegisterScriptObjectClass(scriptName, sclass, cid, [scriptName, sclass, cid](ScriptArgs& args) {
    args.CheckCount(scriptName, 0);
    ClassDesc* cd = GetClassDirectory().FindClass(sclass, cid);
    // Create answers a void pointer made from an Animatable pointer, so it must be turned back
    // into exactly that type first. Casting it straight to Object could give a wrong address. A
    // missing class and an object of another kind both end in the error below.
    auto* obj = cd ? dynamic_cast<Object*>(static_cast<Animatable*>(cd->Create(FALSE))) : nullptr;
    if (!obj) ThrowScriptError(std::wstring(L"Cannot create ") + scriptName);
    return ScriptValue::FromNode(CreateNamedNode(obj, args));
  });
}

// The constant exists only so that its initialiser runs at load time. Each super class must match
// the one the class is registered under, since FindClass looks for the pair.
[[maybe_unused]] const bool kInstalled = [] {
  RegisterConstructor(L"PFSource", GEOMOBJECT_CLASS_ID, PF_SOURCE_CLASS_ID);
  RegisterConstructor(L"PFEvent", HELPER_CLASS_ID, PF_ACTION_LIST_CLASS_ID);
  RegisterConstructor(L"PFAction", HELPER_CLASS_ID, PF_ACTION_CLASS_ID);
  RegisterConstructor(L"PFTest", HELPER_CLASS_ID, PF_TEST_ACTION_CLASS_ID);
  RegisterConstructor(L"PFSystem", HELPER_CLASS_ID, PF_SYSTEM_CLASS_ID);
  RegisterHostObjectHooks(&theParticleFlowHooks);
  return true;
}();

} // namespace

// Scene built-ins of the script language: the scene-file commands
// (resetMaxFile, saveMaxFile, loadMaxFile), node look-up and deletion, the
// live `objects` and `selection` collections, select, deselect and
// clearSelection, $paths, node names, positions and selection state (the
// other node properties: NodeBuiltins.cpp), the
// `undo` context, the action manager's undo, and the host's idle step
// between the top-level expressions the script runner runs. Installed when
// the host library loads, through the script engine's extension points.
#include "INode.h"
#include "ISceneEventManager.h"
#include "Interface.h"
#include "NodeBuiltins.h"
#include "core/MaxException.h"
#include "notify/Notify.h"
#include "script/FPInterface.h"
#include "script/Listener.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"
#include "undo/Hold.h"
#include "win/MainWindowHandle.h"
#include "win/SaveRequired.h"
#include "win/WinUser.h"

#include <cwctype>

namespace {

using K = ScriptValue::Kind;

std::vector<INode*> SceneNodes() {
  std::vector<INode*> nodes;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    nodes.push_back(node);
    return true;
  });
  return nodes;
}

ScriptValue NodeArray(const std::vector<INode*>& nodes) {
  ScriptValue::ArrayData items;
  for (INode* node : nodes) items.push_back(ScriptValue::FromNode(node));
  return ScriptValue::Array(std::move(items));
}

std::vector<INode*> Selection() {
  Interface* ip = GetCOREInterface();
  std::vector<INode*> nodes;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) nodes.push_back(ip->GetSelNode(i));
  return nodes;
}

// A node, or every node of an array (other items are an error); undefined
// gives none.
std::vector<INode*> NodesOf(const ScriptValue& v, std::wstring_view fn) {
  std::vector<INode*> nodes;
  auto add = [&](const ScriptValue& item) {
    if (item.IsUndefined()) return;
    if (!item.Is(K::HostObject) || !item.AsHostObject().node)
      ThrowScriptError(std::wstring(fn) + L" needs nodes, got: " + item.Repr());
    nodes.push_back(item.AsHostObject().node);
  };
  if (v.Is(K::Array)) {
    for (const ScriptValue& item : *v.AsArray()) add(item);
  } else {
    add(v);
  }
  return nodes;
}

INodeTab ToTab(const std::vector<INode*>& nodes) {
  INodeTab tab;
  for (INode* node : nodes) tab.Append(node);
  return tab;
}

INode* FindNode(const std::wstring& name, bool ignoreCase) {
  Interface* ip = GetCOREInterface();
  if (ignoreCase) return ip->GetINodeByNameIgnoringCase(name);
  // No node's name holds a null character: such a name would be cut short.
  return name.find(L'\0') == std::wstring::npos ? ip->GetINodeByName(name.c_str()) : nullptr;
}

bool QuietArg(const ScriptArgs& args) {
  const ScriptValue* quiet = args.Keyword(L"quiet");
  return quiet && quiet->AsBool();
}

// Runs a file command; a host error is written to the listener (the host's
// message, which names the file and what went wrong) and answers false.
template <class Command>
ScriptValue FileCommand(Command command) {
  try {
    command();
    return true;
  } catch (const MAXException& e) {
    the_listener->wputs((L"-- " + std::wstring(e.ErrorMessage().data()) + L"\n").c_str());
    return false;
  }
}

std::wstring NodeText(INode* node) {
  const std::wstring name = node->GetName();
  bool plain = !name.empty() && !std::iswdigit(static_cast<wint_t>(name[0]));
  for (wchar_t c : name) plain = plain && (std::iswalnum(static_cast<wint_t>(c)) || c == L'_');
  return plain ? L"$" + name : L"$'" + name + L"'";
}

// What scripts do with nodes beyond their objects: name, position and
// selection state; every view of a host object filled in.
class NodeHooks : public HostObjectHooks {
public:
  void Complete(HostObject& obj) override {
    if (!obj.node && obj.ref) obj.node = dynamic_cast<INode*>(obj.ref);
    if (!obj.node && obj.anim) obj.node = dynamic_cast<INode*>(obj.anim);
    if (obj.node) obj.ref = obj.node;
    if (!obj.ref && obj.anim) obj.ref = dynamic_cast<ReferenceTarget*>(obj.anim);
    if (obj.ref) obj.anim = obj.ref;
  }

  std::optional<ScriptValue> GetProperty(const HostObject& obj, std::wstring_view name) override {
    INode* node = obj.node;
    if (!node) return std::nullopt;
    if (SameName(name, L"name")) return ScriptValue(std::wstring(node->GetName()));
    if (SameName(name, L"pos")) return ScriptValue(node->GetNodeTM(GetCOREInterface()->GetTime()).GetTrans());
    if (SameName(name, L"isSelected")) return ScriptValue(node->Selected() != 0);
    return GetNodeProperty(node, name);
  }

  bool SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value) override {
    INode* node = obj.node;
    if (!node) return false;
    if (SameName(name, L"name")) {
      node->SetName(value.AsText().c_str());
      return true;
    }
    if (SameName(name, L"pos")) {
      const TimeValue t = GetCOREInterface()->GetTime();
      Matrix3 tm = node->GetNodeTM(t);
      tm.SetTrans(value.AsPoint3());
      node->SetNodeTM(t, tm);
      return true;
    }
    return SetNodeProperty(node, name, value);
  }

  std::optional<std::wstring> Describe(const HostObject& obj) override {
    if (!obj.node) return std::nullopt;
    return NodeText(obj.node);
  }
};

// The host's action manager, as far as scripts run its actions: table 0,
// action "40015" is the user's undo.
class ActionManagerInterface : public FPStaticInterface {
public:
  enum : FunctionID { kExecuteAction = 0 };

  ActionManagerInterface() : FPStaticInterface(Interface_ID(0x4B560A02, 0x1), L"actionMan", 0, nullptr, FP_CORE) {
    FPFunctionDef def;
    def.ID = kExecuteAction;
    def.internal_name = L"executeAction";
    def.result_type = TYPE_BOOL;
    def.params = {FPParamDef::Positional(L"tableID", TYPE_INT), FPParamDef::Positional(L"actionID", TYPE_STRING)};
    AppendFunction(std::move(def));
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    if (fid != kExecuteAction) return FPS_NO_SUCH_FUNCTION;
    const int table = p->params.at(0).i;
    const std::wstring action = p->params.at(1).s ? p->params.at(1).s : L"";
    // Undo answers false when there is nothing to undo or a hold is open.
    const bool done = table == 0 && action == L"40015" && theHold.Undo();
    result.LoadBool(done ? TRUE : FALSE);
    return FPS_OK;
  }
};

void InstallFileCommands() {
  RegisterScriptFunction(L"resetMaxFile", [](ScriptArgs& args) {
    args.CheckCount(L"resetMaxFile", 0, 1);
    GetCOREInterface()->FileReset(TRUE);
    return ScriptValue::Ok();
  });
  // quiet: is accepted for the scripts that pass it; the stand-in asks
  // nothing either way.
  RegisterScriptFunction(L"saveMaxFile", [](ScriptArgs& args) {
    args.CheckCount(L"saveMaxFile", 1);
    (void)QuietArg(args);
    const std::wstring path = args.positional[0].AsText();
    return FileCommand([&] { GetCOREInterface()->SaveToFile(path.c_str()); });
  });
  // With unsaved changes, asks Yes/No/Cancel through the UI service: Yes
  // saves to the current file (none: false), No answers true, Cancel false.
  RegisterScriptFunction(L"checkForSave", [](ScriptArgs& args) {
    args.CheckCount(L"checkForSave", 0);
    if (!IsSaveRequired()) return ScriptValue(true);
    Interface* ip = GetCOREInterface();
    const int answer = MessageBoxW(GetMAXHWnd(), L"The scene has been modified.\nDo you want to save your changes?",
                                   L"kvhost", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return ScriptValue(true);
    if (answer != IDYES) return ScriptValue(false);
    const MSTR current = ip->GetCurFilePath();
    if (current.Length() == 0) return ScriptValue(false);
    return FileCommand([&] { ip->SaveToFile(current.data()); });
  });
  RegisterScriptFunction(L"loadMaxFile", [](ScriptArgs& args) {
    args.CheckCount(L"loadMaxFile", 1);
    (void)QuietArg(args);
    const std::wstring path = args.positional[0].AsText();
    return FileCommand([&] { GetCOREInterface()->LoadFromFile(path.c_str()); });
  });
}

void InstallNodeCommands() {
  RegisterScriptFunction(L"getNodeByName", [](ScriptArgs& args) {
    args.CheckCount(L"getNodeByName", 1);
    const ScriptValue* ignoreCase = args.Keyword(L"ignoreCase");
    return ScriptValue::FromNode(FindNode(args.positional[0].AsText(), !ignoreCase || ignoreCase->AsBool()));
  });
  RegisterScriptFunction(L"delete", [](ScriptArgs& args) {
    args.CheckCount(L"delete", 1);
    Interface* ip = GetCOREInterface();
    // By handle: deleting one node may take others with it (handlers).
    std::vector<ULONG> handles;
    for (INode* node : NodesOf(args.positional[0], L"delete")) handles.push_back(node->GetHandle());
    for (ULONG handle : handles)
      if (INode* node = ip->GetINodeByHandle(handle)) ip->DeleteNode(node);
    return ScriptValue::Ok();
  });
  RegisterScriptGlobalGetter(L"objects", [] { return NodeArray(SceneNodes()); });
  RegisterScriptGlobalGetter(L"selection", [] { return NodeArray(Selection()); });
  RegisterScriptFunction(L"select", [](ScriptArgs& args) {
    args.CheckCount(L"select", 1);
    INodeTab tab = ToTab(NodesOf(args.positional[0], L"select"));
    Interface* ip = GetCOREInterface();
    ip->ClearNodeSelection();
    ip->SelectNodeTab(tab, TRUE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"deselect", [](ScriptArgs& args) {
    args.CheckCount(L"deselect", 1);
    INodeTab tab = ToTab(NodesOf(args.positional[0], L"deselect"));
    GetCOREInterface()->SelectNodeTab(tab, FALSE);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"clearSelection", [](ScriptArgs& args) {
    args.CheckCount(L"clearSelection", 0);
    GetCOREInterface()->ClearNodeSelection();
    return ScriptValue::Ok();
  });
  // $Name finds the first node of that name, case ignored; bare $ is the
  // selected node when one is selected, the selection when several are,
  // undefined when none.
  SetPathResolver([](std::wstring_view path) {
    if (path.empty()) {
      const std::vector<INode*> selected = Selection();
      if (selected.empty()) return ScriptValue();
      return selected.size() == 1 ? ScriptValue::FromNode(selected[0]) : NodeArray(selected);
    }
    return ScriptValue::FromNode(FindNode(std::wstring(path), true));
  });
}

// undo on <body>: the body is one undo step (labelled, "MAXScript" by
// default), accepted even when the body fails, so what it changed can still
// be undone. undo off <body>: nothing the body changes is recorded.
ScriptValue UndoContext(ScriptContextCall& call) {
  if (!call.setting.AsBool()) {
    theHold.Suspend();
    try {
      ScriptValue v = call.body();
      theHold.Resume();
      return v;
    } catch (...) {
      theHold.Resume();
      throw;
    }
  }
  const std::wstring label = call.label.IsUndefined() ? std::wstring(L"MAXScript") : call.label.AsText();
  theHold.Begin();
  try {
    ScriptValue v = call.body();
    theHold.Accept(label.c_str());
    return v;
  } catch (...) {
    theHold.Accept(label.c_str());
    throw;
  }
}

ActionManagerInterface theActionManager;
NodeHooks theNodeHooks;

[[maybe_unused]] const bool kInstalled = [] {
  InstallFileCommands();
  InstallNodeCommands();
  RegisterScriptContext(L"undo", UndoContext);
  RegisterHostObjectHooks(&theNodeHooks);
  SetScriptIdleHandler([] { DeliverSceneEvents(); });
  return true;
}();

} // namespace

/*
 * Builds the scene node for an object made by a script constructor. CreateNamedNode comes first;
 * FinishScriptNode then places the node and turns the remaining keywords into property
 * assignments.
 */
#include "scene/ScriptNodes.h"

#include "objects/Object.h"
#include "scene/Interface.h"
#include "script/HostObjectAccess.h"

INode* CreateNamedNode(Object* obj, ScriptArgs& args) {
  Interface* ip = GetCOREInterface();
  INode* node = ip->CreateObjectNode(obj);
  MSTR name;
  if (const ScriptValue* given = args.Keyword(L"name")) {
    name = given->AsText().c_str();
  } else {
    // The object's base name gets a first number, so "Box" becomes "Box001" before it is made
    // unique. A name given by keyword skips this and is used as it stands.
    obj->InitNodeName(name);
    name = MSTR(name.str() + L"001");
    ip->MakeNameUnique(name);
  }
  node->SetName(name.data());
  return node;
}

void PlaceNode(INode* node, const Point3& pos) {
  Interface* ip = GetCOREInterface();
  Matrix3 tm = node->GetNodeTM(ip->GetTime());
  // Only the translation is replaced, so the node keeps its rotation and scale.
  tm.SetTrans(pos);
  node->SetNodeTM(ip->GetTime(), tm);
}

void PlaceNodeAtKeyword(INode* node, ScriptArgs& args) {
  if (const ScriptValue* pos = args.Keyword(L"pos")) PlaceNode(node, pos->AsPoint3());
}

ScriptValue FinishScriptNode(INode* node, ScriptArgs& args, std::initializer_list<std::wstring_view> taken) {
  PlaceNodeAtKeyword(node, args);
  const ScriptValue value = ScriptValue::FromNode(node);
  const auto isTaken = [&](std::wstring_view key) {
    if (SameName(key, L"name") || SameName(key, L"pos")) return true;
    for (std::wstring_view own : taken)
      if (SameName(key, own)) return true;
    return false;
  };
  for (const auto& [key, arg] : args.keywords)
    if (!isTaken(key)) HostObjectAccess::SetProperty(value.AsHostObject(), key, arg);
  return value;
}

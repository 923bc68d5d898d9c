// Nodes that script constructors make for their objects: named by the
// name: keyword or uniquely after the object ("Box001"), placed at pos:.
#pragma once

#include "scene/INode.h"
#include "script/ScriptValue.h"

#include <initializer_list>
#include <string_view>

class Object;

// A node of its own for obj, named by name: or uniquely after the object.
INode* CreateNamedNode(Object* obj, ScriptArgs& args);
// Moves node to pos at the current time.
void PlaceNode(INode* node, const Point3& pos);
// Moves node to the pos: keyword when it is given.
void PlaceNodeAtKeyword(INode* node, ScriptArgs& args);
// The end of a constructor: node placed at pos:, then every keyword but
// name:, pos: and those in taken (the constructor's own) set as a property
// of node. Answers node.
ScriptValue FinishScriptNode(INode* node, ScriptArgs& args, std::initializer_list<std::wstring_view> taken = {});

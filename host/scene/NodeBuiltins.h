// The node properties scripts read and write beyond name, position and
// selection (host/scene/NodeBuiltins.cpp), asked by the scene's node hooks.
// Internal to host/scene.
#pragma once

#include "script/ScriptValue.h"

#include <optional>
#include <string_view>

class INode;

std::optional<ScriptValue> GetNodeProperty(INode* node, std::wstring_view name);
// Answers false when no node property has that name.
bool SetNodeProperty(INode* node, std::wstring_view name, const ScriptValue& value);

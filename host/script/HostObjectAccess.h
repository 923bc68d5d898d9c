// What the evaluator does with host objects and published interfaces:
// properties, methods and mixins, asked of the registered hooks first and
// then of the object's published interfaces. Internal to the script engine.
#pragma once

#include "ScriptGlobals.h"

class FPInterfaceDesc;

namespace HostObjectAccess {

void Complete(HostObject& obj);
// The property or method name of obj; raises "Unknown property" when none
// knows it.
ScriptValue GetProperty(const HostObject& obj, std::wstring_view name);
void SetProperty(const HostObject& obj, std::wstring_view name, const ScriptValue& value);
std::wstring Describe(const HostObject& obj);

// Property or function name of a published interface (functions come back
// as callable values bound to the interface).
std::optional<ScriptValue> GetInterfaceMember(FPInterface* fpi, std::wstring_view name);
bool SetInterfaceProperty(FPInterface* fpi, std::wstring_view name, const ScriptValue& value);

} // namespace HostObjectAccess

// The registered extension points, as the evaluator reads them.
namespace ScriptGlobalsAccess {
ScriptValue ResolvePath(std::wstring_view path);
std::vector<HostObjectHooks*> Hooks();
// The handler of a context, or null.
const ScriptContextHandler* Context(std::wstring_view name);
void RunIdleHandler();
} // namespace ScriptGlobalsAccess

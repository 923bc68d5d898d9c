// Conversions between script values and FPValues, and calls of published
// functions and properties from scripts: positional arguments in order,
// keyword arguments by name with the declared defaults filled in, indexes
// one-based in scripts and zero-based in C++. Internal to the script engine.
#pragma once

#include "FPInterface.h"
#include "ScriptValue.h"

namespace FPBridge {

ScriptValue ToScript(const FPValue& v);
// Converts for a parameter or property of type; raises a ScriptError naming
// what (the parameter) when the value does not fit.
FPValue FromScript(const ScriptValue& v, ParamType2 type, std::wstring_view what);
// The FPValue a script's result becomes (see host/README.md).
FPValue ResultOf(const ScriptValue& v);

ScriptValue CallFunction(FPInterface* fpi, const FPFunctionDef& def, ScriptArgs& args);
ScriptValue GetProperty(FPInterface* fpi, const FPPropDef& prop);
void SetProperty(FPInterface* fpi, const FPPropDef& prop, const ScriptValue& value);

} // namespace FPBridge

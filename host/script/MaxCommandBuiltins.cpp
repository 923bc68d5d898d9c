// The host commands scripts run as `max <command>`: undo and redo of the
// host's undo stack. A command the host does not know is an error naming it.
#include "ScriptBuiltins.h"
#include "ScriptError.h"
#include "ScriptGlobals.h"
#include "undo/Hold.h"

void InstallMaxCommandBuiltins() {
  RegisterScriptFunction(L"max", [](ScriptArgs& args) {
    args.CheckCount(L"max", 1);
    const std::wstring& command = args.positional[0].AsName();
    if (SameName(command, L"undo")) theHold.Undo();
    else if (SameName(command, L"redo")) theHold.Redo();
    else ThrowScriptError(L"max: unknown command " + command);
    return ScriptValue::Ok();
  });
}

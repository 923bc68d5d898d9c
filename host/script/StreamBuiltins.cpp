// File streams: createFile, openFile, readLine, eof and close (format and
// print write to one with to:). A file that cannot be opened answers
// undefined, as the host does; a closed stream is a script error.
#include "FileStream.h"
#include "ScriptBuiltins.h"
#include "ScriptGlobals.h"

void InstallStreamBuiltins() {
  // Makes the file, or empties it.
  RegisterScriptFunction(L"createFile", [](ScriptArgs& args) {
    args.CheckCount(L"createFile", 1);
    return ScriptValue(FileStream::Open(args.positional[0].AsString(), L"w"));
  });

  // mode: as the C library's ("r" by default, "w", "a", with "+" to read and
  // write).
  RegisterScriptFunction(L"openFile", [](ScriptArgs& args) {
    args.CheckCount(L"openFile", 1);
    const ScriptValue* mode = args.Keyword(L"mode");
    return ScriptValue(FileStream::Open(args.positional[0].AsString(), mode ? mode->AsString() : L"r"));
  });

  RegisterScriptFunction(L"readLine", [](ScriptArgs& args) {
    args.CheckCount(L"readLine", 1);
    return ScriptValue(FileStreamArg(args.positional[0], L"readLine")->ReadLine());
  });

  RegisterScriptFunction(L"eof", [](ScriptArgs& args) {
    args.CheckCount(L"eof", 1);
    return ScriptValue(FileStreamArg(args.positional[0], L"eof")->AtEnd());
  });

  RegisterScriptFunction(L"close", [](ScriptArgs& args) {
    args.CheckCount(L"close", 1);
    FileStreamArg(args.positional[0], L"close")->Close();
    return ScriptValue::Ok();
  });
}

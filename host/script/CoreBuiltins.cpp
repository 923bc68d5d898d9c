// print, format, assert, getCurrentException, color, append, timeStamp.
#include "FileStream.h"
#include "Listener.h"
#include "ScriptBuiltins.h"
#include "ScriptError.h"
#include "ScriptGlobals.h"
#include "ScriptInterp.h"
#include "core/WStr.h"

#include <chrono>

namespace {

// Text goes to the listener, or to the file stream given as to:.
void Emit(const ScriptArgs& args, std::wstring_view fn, const std::wstring& text) {
  // With to: given, the text goes to that stream as UTF-8 and the listener gets nothing.
  if (const ScriptValue* to = args.Keyword(L"to")) FileStreamArg(*to, std::wstring(fn) + L" to:")->Write(WStr(text).ToUTF8());
  else the_listener->wputs(text.c_str());
}

} // namespace

void InstallCoreBuiltins() {
  // Milliseconds since midnight (UTC): scripts time their own steps with it.
  RegisterScriptFunction(L"timeStamp", [](ScriptArgs& args) {
    args.CheckCount(L"timeStamp", 0);
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    // The remainder is taken before the narrowing to int, since the count since the epoch is far
    // beyond 32 bits while a day has only 86,400,000 ms. For example 90,061,001 ms gives
    // 3,661,001, which is 01:01:01.001. The value starts again at 0 at midnight, so a difference
    // taken across midnight comes out negative.
    return ScriptValue(static_cast<int>(now.count() % duration_cast<milliseconds>(days(1)).count()));
  });

  RegisterScriptFunction(L"print", [](ScriptArgs& args) {
    args.CheckCount(L"print", 1);
    // print adds the line end itself; format writes its text exactly as built.
    Emit(args, L"print", args.positional[0].Repr() + L"\n");
    return args.positional[0];
  });

  // Each % of the format text takes the next argument, as text.
  RegisterScriptFunction(L"format", [](ScriptArgs& args) {
    args.CheckCount(L"format", 1, static_cast<std::size_t>(-1));
    const std::wstring& format = args.positional[0].AsString();
    std::wstring out;
    std::size_t next = 1;
    for (wchar_t c : format) {
      if (c != L'%') {
        out += c;
        continue;
      }
      // Argument 0 is the format text, so the first % takes argument 1: "% of %" with 3 and 10
      // gives "3 of 10". There is no escape for a literal %; it has to come in through an
      // argument. Running short raises the error before Emit, so no partial text is written.
      // Surplus arguments are ignored.
      if (next >= args.positional.size()) ThrowScriptError(L"format: more % in the text than arguments");
      out += args.positional[next++].ToText();
    }
    Emit(args, L"format", out);
    return ScriptValue::Ok();
  });

  RegisterScriptFunction(L"assert", [](ScriptArgs& args) {
    args.CheckCount(L"assert", 1);
    if (!args.positional[0].AsBool()) ThrowScriptError(L"Assertion failed");
    return ScriptValue::Ok();
  });

  RegisterScriptFunction(L"getCurrentException", [](ScriptArgs& args) {
    args.CheckCount(L"getCurrentException", 0);
    const auto message = ScriptInterp::CurrentException();
    return message ? ScriptValue(*message) : ScriptValue();
  });

  // color r g b, components 0..255.
  RegisterScriptFunction(L"color", [](ScriptArgs& args) {
    args.CheckCount(L"color", 3);
    // Scales to 0..1 without clamping: 255 becomes 1.0 and 510 becomes 2.0.
    return ScriptValue(Color(args.positional[0].AsFloat() / 255.0f, args.positional[1].AsFloat() / 255.0f,
                             args.positional[2].AsFloat() / 255.0f));
  });

  RegisterScriptFunction(L"append", [](ScriptArgs& args) {
    args.CheckCount(L"append", 2);
    // The item is added to the shared array itself, so each variable that holds the array sees it.
    args.positional[0].AsArray()->push_back(args.positional[1]);
    return args.positional[0];
  });
}

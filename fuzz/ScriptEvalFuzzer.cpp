// Fuzz target: the script evaluator, running any text (UTF-8) in the host
// with its built-ins, under a step budget so that an endless loop ends as a
// script error. The plug-in is not loaded: its published functions act on
// reference files and dialogs, which the file and scene targets cover.
//
// File built-ins are confined to the fuzzer's private folder: the temporary
// folder (getDir #temp) and the INI file lie in it, and every built-in that
// takes a path is wrapped so that a path leading outside the folder (a
// relative one included, as the working folder is elsewhere) is a script
// error before the built-in runs. A new built-in that touches files must be
// added to kPathArguments.
#include "FuzzHost.h"

#include "script/ScriptEngine.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"
#include "win/HostPaths.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// A script's runaway loop ends after this many steps.
constexpr unsigned long long kStepBudget = 20000;

// The built-ins that take paths, with the positions of their path arguments.
struct PathArguments {
  const wchar_t* function;
  std::initializer_list<std::size_t> positions;
};
const PathArguments kPathArguments[] = {
    {L"doesFileExist", {0}}, {L"deleteFile", {0}},     {L"copyFile", {0, 1}},      {L"renameFile", {0, 1}},
    {L"getFiles", {0}},      {L"GetINISetting", {0}},  {L"SetINISetting", {0}},    {L"saveMaxFile", {0}},
    {L"loadMaxFile", {0}},   {L"createFile", {0}},    {L"openFile", {0}},
};

// Whether a script path leads into the private folder.
bool Inside(const std::wstring& scriptPath) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(ToNativePath(scriptPath), ec), ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(FuzzHost::Folder(), ec);
  const auto [rootEnd, fullAt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  return !ec && rootEnd == root.end();
}

void ConfineFileBuiltins() {
  for (const PathArguments& entry : kPathArguments) {
    const std::optional<ScriptValue> original = GetScriptGlobal(entry.function);
    if (!original || !original->Is(ScriptValue::Kind::Function))
      FuzzHost::Fault(std::wstring(L"the file built-in ") + entry.function + L" is gone: update the fuzzer's list");
    const std::shared_ptr<ScriptCallable> call = original->AsFunction();
    const std::vector<std::size_t> positions(entry.positions);
    RegisterScriptFunction(entry.function, [call, positions](ScriptArgs& args) {
      for (std::size_t at : positions) {
        if (at >= args.positional.size()) continue; // the built-in reports the count
        const ScriptValue& path = args.positional[at];
        if ((path.Is(ScriptValue::Kind::String) || path.Is(ScriptValue::Kind::Name)) && !Inside(path.AsText()))
          ThrowScriptError(L"the fuzzer keeps files inside its folder");
      }
      return call->Call(args);
    });
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzHost::Start();
  ScriptEngine::Run(L"ok"); // installs the built-ins
  ConfineFileBuiltins();
  ScriptEngine::SetStepBudget(kStepBudget);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WStr text = WStr::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    ScriptEngine::Run(text.str());
  } catch (const ScriptError&) {
  }
  FuzzHost::Tidy();
  return 0;
}

// getMAXIniFile, GetINISetting, SetINISetting over INI files on disk.
#include "ScriptBuiltins.h"
#include "ScriptGlobals.h"
#include "win/HostPaths.h"
#include "win/IniFile.h"

namespace {

ScriptValue TextArray(const std::vector<std::wstring>& texts) {
  return ScriptValue::Array(ScriptValue::ArrayData(texts.begin(), texts.end()));
}

} // namespace

void InstallIniBuiltins() {
  RegisterScriptFunction(L"getMAXIniFile", [](ScriptArgs& args) {
    args.CheckCount(L"getMAXIniFile", 0);
    return ScriptValue(GetMaxIniFilePath());
  });

  // file section key: the value, "" when absent; file section: the keys of
  // the section; file: the sections.
  RegisterScriptFunction(L"GetINISetting", [](ScriptArgs& args) {
    args.CheckCount(L"GetINISetting", 1, 3);
    const auto& a = args.positional;
    const std::wstring& file = a[0].AsString();
    if (a.size() == 1) return TextArray(IniFile::GetSections(file));
    if (a.size() == 2) return TextArray(IniFile::GetKeys(file, a[1].AsString()));
    return ScriptValue(IniFile::GetValue(file, a[1].AsString(), a[2].AsString()).value_or(std::wstring()));
  });

  RegisterScriptFunction(L"SetINISetting", [](ScriptArgs& args) {
    args.CheckCount(L"SetINISetting", 4);
    const auto& a = args.positional;
    return ScriptValue(IniFile::SetValue(a[0].AsString(), a[1].AsString(), a[2].AsString(), a[3].AsString()));
  });
}

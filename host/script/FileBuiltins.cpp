// Files and folders: doesFileExist, deleteFile, copyFile, renameFile,
// getFiles, getFilenamePath, getFilenameFile, getDir and sysInfo.
#include "FPInterface.h"
#include "ScriptBuiltins.h"
#include "ScriptError.h"
#include "ScriptGlobals.h"
#include "win/HostDirectories.h"
#include "win/HostPaths.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Scripts write paths with either separator.
std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

// sysInfo: facts about the machine the host runs on.
class SysInfoInterface : public FPStaticInterface {
public:
  enum : FunctionID { kGetTempDir = 0 };

  SysInfoInterface() : FPStaticInterface(Interface_ID(0x4B560A01, 0x1), L"sysInfo", 0, nullptr, FP_CORE) {
    AppendProperty(FPPropDef{kGetTempDir, FP_NO_FUNCTION, L"tempdir", TYPE_STRING});
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
    if (fid != kGetTempDir) return FPS_NO_SUCH_FUNCTION;
    result.LoadString(GetTempFolder().c_str());
    return FPS_OK;
  }
};

SysInfoInterface theSysInfo;

} // namespace

void InstallFileBuiltins() {
  RegisterScriptFunction(L"doesFileExist", [](ScriptArgs& args) {
    args.CheckCount(L"doesFileExist", 1);
    std::error_code ec;
    return ScriptValue(fs::exists(ToNativePath(args.positional[0].AsString()), ec));
  });

  RegisterScriptFunction(L"deleteFile", [](ScriptArgs& args) {
    args.CheckCount(L"deleteFile", 1);
    const fs::path p = ToNativePath(args.positional[0].AsString());
    std::error_code ec;
    return ScriptValue(fs::is_regular_file(p, ec) && fs::remove(p, ec));
  });

  // Never overwrites: false when the target exists.
  RegisterScriptFunction(L"copyFile", [](ScriptArgs& args) {
    args.CheckCount(L"copyFile", 2);
    std::error_code ec;
    return ScriptValue(fs::copy_file(ToNativePath(args.positional[0].AsString()),
                                     ToNativePath(args.positional[1].AsString()), fs::copy_options::none, ec));
  });

  // Never overwrites: false when the target exists.
  RegisterScriptFunction(L"renameFile", [](ScriptArgs& args) {
    args.CheckCount(L"renameFile", 2);
    const fs::path from = ToNativePath(args.positional[0].AsString());
    const fs::path to = ToNativePath(args.positional[1].AsString());
    std::error_code ec;
    if (!fs::exists(from, ec) || fs::exists(to, ec)) return ScriptValue(false);
    fs::rename(from, to, ec);
    return ScriptValue(!ec);
  });

  // The files (not folders) matching a wildcard name in a folder, sorted,
  // with the folder in front as the pattern gave it.
  RegisterScriptFunction(L"getFiles", [](ScriptArgs& args) {
    args.CheckCount(L"getFiles", 1);
    const std::wstring& pattern = args.positional[0].AsString();
    const std::size_t sep = LastSeparator(pattern);
    const std::wstring folder = sep == std::wstring::npos ? std::wstring() : pattern.substr(0, sep + 1);
    const std::wstring namePattern = sep == std::wstring::npos ? pattern : pattern.substr(sep + 1);
    std::vector<std::wstring> names;
    std::error_code ec;
    for (fs::directory_iterator it(ToNativePath(folder.empty() ? L"." : folder), ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code typeEc;
      if (!it->is_regular_file(typeEc)) continue;
      const std::wstring name = FromNativePath(it->path().filename());
      if (MatchWildcard(name, namePattern, true)) names.push_back(folder + name);
    }
    std::sort(names.begin(), names.end());
    ScriptValue::ArrayData items(names.begin(), names.end());
    return ScriptValue::Array(std::move(items));
  });

  // The folder part, with its trailing separator ("" without one).
  RegisterScriptFunction(L"getFilenamePath", [](ScriptArgs& args) {
    args.CheckCount(L"getFilenamePath", 1);
    const std::wstring& path = args.positional[0].AsString();
    const std::size_t sep = LastSeparator(path);
    return ScriptValue(sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1));
  });

  // The file name without folder and without its last extension.
  RegisterScriptFunction(L"getFilenameFile", [](ScriptArgs& args) {
    args.CheckCount(L"getFilenameFile", 1);
    const std::wstring& path = args.positional[0].AsString();
    const std::size_t sep = LastSeparator(path);
    std::wstring name = sep == std::wstring::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return ScriptValue(name);
  });

  // getDir #temp: the host's temporary folder (the process's work folder),
  // without a trailing separator; sysInfo.tempdir is the system's.
  RegisterScriptFunction(L"getDir", [](ScriptArgs& args) {
    args.CheckCount(L"getDir", 1);
    const std::wstring& which = args.positional[0].AsName();
    if (!SameName(which, L"temp")) ThrowScriptError(L"getDir: unknown folder #" + which);
    return ScriptValue(std::wstring(GetHostDirectory(APP_TEMP_DIR)));
  });
}

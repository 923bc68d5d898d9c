/*
 * Finds the host's INI file and temporary folder and converts between wide paths and native UTF-8
 * ones. The environment is read anew at each query, and a path given to SetMaxIniFilePath goes
 * before it.
 */
#include "HostPaths.h"

#include "core/WStr.h"

#include <cstdlib>
#include <cwchar>

namespace {

std::wstring& IniPathOverride() {
  static std::wstring path;
  return path;
}

std::wstring FromEnv(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset, so the callers' defaults apply.
  return v && *v ? WStr::FromUTF8(v).str() : std::wstring();
}

} // namespace

std::filesystem::path ToNativePath(const std::wstring& path) { return std::filesystem::path(WStr(path).ToUTF8()); }

std::wstring FromNativePath(const std::filesystem::path& path) { return WStr::FromUTF8(path.string()).str(); }

std::wstring GetMaxIniFilePath() {
  if (!IniPathOverride().empty()) return IniPathOverride();
  std::wstring config = FromEnv("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::wstring home = FromEnv("HOME");
    config = (home.empty() ? std::wstring(L".") : home) + L"/.config";
  }
  return config + L"/kvhost/kvhost.ini";
}

// An empty path brings the default back.
void SetMaxIniFilePath(const std::wstring& path) { IniPathOverride() = path; }

std::wstring GetTempFolder() {
  std::wstring dir = FromEnv("TMPDIR");
  if (dir.empty()) dir = L"/tmp";
  if (dir.back() != L'/') dir += L'/';
  return dir;
}

DWORD GetTempPathW(DWORD size, wchar_t* buffer) {
  const std::wstring dir = GetTempFolder();
  // size must cover the terminating zero: for "/tmp/" a size of 5 copies nothing and answers 6,
  // while 6 copies and answers 5.
  if (!buffer || size <= dir.size()) return static_cast<DWORD>(dir.size() + 1);
  std::wmemcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<DWORD>(dir.size());
}

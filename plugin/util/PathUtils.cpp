#include "util/PathUtils.h"

#include "win/HostDirectories.h"
#include "win/HostPaths.h"

namespace {

constexpr DWORD kTempPathBufferSize = 260;

// Position of the last "\" or "/", or npos.
std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

} // namespace

WStr GetFileBaseName(const WStr& path) {
  const std::wstring& text = path.str();
  const std::size_t sep = LastSeparator(text);
  const std::wstring file = sep == std::wstring::npos ? text : text.substr(sep + 1);
  const std::size_t dot = file.find(L'.');
  if (dot != std::wstring::npos) return WStr(file.substr(0, dot));
  // Without ".": a file name after a folder is the name of the file; a bare
  // word is no file name at all.
  return sep == std::wstring::npos ? WStr() : WStr(file);
}

WStr GetFolderOfPath(const WStr& path) {
  const std::size_t sep = LastSeparator(path.str());
  return sep == std::wstring::npos ? path : WStr(path.str().substr(0, sep));
}

WStr GetWorkFolder() {
  const MCHAR* dir = GetHostDirectory(APP_TEMP_DIR);
  // The host's folders are separated by "/".
  return WStr(std::wstring(dir ? dir : L"") + L"/");
}

WStr GetSystemTempFolder() {
  wchar_t buffer[kTempPathBufferSize] = {};
  const DWORD n = GetTempPathW(kTempPathBufferSize, buffer);
  return n > 0 && n < kTempPathBufferSize ? WStr(buffer) : WStr();
}

bool IsPathInTempFolders(const WStr& path) {
  return StartsWith(path, GetSystemTempFolder()) || StartsWith(path, GetWorkFolder());
}

bool IsTempPath(const WStr& path) { return IsPathInTempFolders(path); }

bool StartsWith(const WStr& text, const WStr& prefix) {
  return text.str().compare(0, prefix.str().size(), prefix.str()) == 0 && text.Length() >= prefix.Length();
}

#include "HostDirectories.h"

#include "HostPaths.h"
#include "core/WStr.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// The work folder of the process. Processes never share one: two hosts, or
// two test programs, running at once would otherwise read each other's files.
class WorkFolder {
public:
  ~WorkFolder() { RemoveOwn(); }

  const std::wstring& Get() {
    if (path_.empty()) MakeOwn();
    return path_;
  }

  bool Set(const std::wstring& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path absolute = fs::absolute(ToNativePath(folder), ec);
    if (ec) return false;
    fs::create_directories(absolute, ec);
    if (ec || !fs::is_directory(absolute, ec)) return false;
    RemoveOwn();
    path_ = FromNativePath(absolute.lexically_normal());
    while (path_.size() > 1 && path_.back() == L'/') path_.pop_back();
    return true;
  }

private:
  void MakeOwn() {
    // A fresh name each time, made atomically: a folder left behind by a
    // process that crashed is never taken over.
    std::string pattern = WStr(GetTempFolder() + L"kvhost-XXXXXX").ToUTF8();
    if (mkdtemp(pattern.data())) {
      path_ = WStr::FromUTF8(pattern).str();
      own_ = true;
      return;
    }
    // No temporary folder to make it in: the name still answers, and what
    // is written there fails as a write into a missing folder does.
    path_ = GetTempFolder() + L"kvhost-unavailable";
  }

  void RemoveOwn() {
    if (!own_) return;
    std::error_code ignored;
    fs::remove_all(ToNativePath(path_), ignored);
    own_ = false;
  }

  std::wstring path_;
  bool own_ = false;
};

WorkFolder& TheWorkFolder() {
  static WorkFolder folder;
  return folder;
}

std::wstring& InstallDirectory() {
  static std::wstring dir;
  return dir;
}

} // namespace

void SetInstallDirectory(const MCHAR* folder) { InstallDirectory() = folder ? folder : L""; }

const MCHAR* GetHostDirectory(int which) {
  if (which == APP_INSTALL_DIR) return InstallDirectory().c_str();
  if (which != APP_TEMP_DIR) return nullptr;
  return TheWorkFolder().Get().c_str();
}

bool SetHostWorkFolder(const std::wstring& folder) { return TheWorkFolder().Set(folder); }

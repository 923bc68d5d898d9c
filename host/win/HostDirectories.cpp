#include "HostDirectories.h"

#include "HostPaths.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::wstring& InstallDirectory() {
  static std::wstring dir;
  return dir;
}

} // namespace

void SetInstallDirectory(const MCHAR* folder) { InstallDirectory() = folder ? folder : L""; }

const MCHAR* GetHostDirectory(int which) {
  if (which == APP_INSTALL_DIR) return InstallDirectory().c_str();
  if (which != APP_TEMP_DIR) return nullptr;
  // A folder of its own inside the system's temporary folder, so that the
  // host's exchange files never mix with other programs'.
  static const std::wstring dir = GetTempFolder() + L"kvhost";
  std::error_code ignored;
  std::filesystem::create_directories(ToNativePath(dir), ignored);
  return dir.c_str();
}

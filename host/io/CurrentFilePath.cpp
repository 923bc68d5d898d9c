/*
 * One process-wide string holds the path: SetCurFilePath writes it, Interface::GetCurFilePath
 * reads it, and two notifications registered during static initialisation clear it.
 */
#include "CurrentFilePath.h"

#include "notify/Notify.h"
#include "scene/Interface.h"
#include "win/HostPaths.h"

#include <filesystem>

namespace {

std::wstring& CurrentPath() {
  static std::wstring path;
  return path;
}

void Forget(void*, NotifyInfo*) { CurrentPath().clear(); }

[[maybe_unused]] const bool kRegistered = [] {
  RegisterNotification(Forget, nullptr, NOTIFY_SYSTEM_POST_RESET);
  RegisterNotification(Forget, nullptr, NOTIFY_SYSTEM_POST_NEW);
  return true;
}();

} // namespace

void SetCurFilePath(const std::wstring& path) {
  if (path.empty()) {
    CurrentPath().clear();
    return;
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToNativePath(path), ec);
  // Normalising works on the text alone, with links unresolved: /a/./b/../c becomes /a/c. When
  // absolute fails, the path is kept as given.
  CurrentPath() = ec ? path : FromNativePath(absolute.lexically_normal());
}

MSTR Interface::GetCurFilePath() { return MSTR(CurrentPath()); }

/*
 * Keeps icon pictures in a map by name and turns them into new handles on each request.
 */
#include "QtHelpers.h"

#include <map>

namespace {

std::map<std::wstring, std::vector<IconPicture>>& Registered() {
  static std::map<std::wstring, std::vector<IconPicture>> icons;
  return icons;
}

} // namespace

HICON* QtHelpers::CreateHIconsFromMultiResIcon(const wchar_t* name, int& count) {
  count = 0;
  const auto it = name ? Registered().find(name) : Registered().end();
  // Registering an empty list erases the name, so a name found here yields at least one handle.
  if (it == Registered().end()) return nullptr;
  HICON* handles = new HICON[it->second.size()];
  for (const IconPicture& picture : it->second) handles[count++] = CreateIconFromPicture(picture);
  return handles;
}

void RegisterMultiResIcon(const std::wstring& name, std::vector<IconPicture> sizes) {
  if (sizes.empty()) {
    Registered().erase(name);
  } else {
    Registered()[name] = std::move(sizes);
  }
}

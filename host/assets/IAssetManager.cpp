/*
 * Gives each pair of file name and type a small id, and finds the pair again from that id.
 * GetAsset searches the entries in order and appends when none matches; nothing is removed, so an
 * id stays valid as index + 1. AssetUser holds just the id and asks the single manager for the
 * rest.
 */
#include "IAssetManager.h"

#include "win/HostPaths.h"

#include <filesystem>
#include <system_error>

namespace MaxSDK::AssetManagement {

namespace {

// Case is kept: "maps\a.png" equals "maps/a.png" but not "Maps/a.png".
std::wstring Canonical(const MCHAR* name) {
  std::wstring text = name;
  for (wchar_t& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

const MSTR& EmptyName() {
  static const MSTR empty;
  return empty;
}

} // namespace

IAssetManager* IAssetManager::GetInstance() {
  static IAssetManager manager;
  return &manager;
}

AssetUser IAssetManager::GetAsset(const MCHAR* fileName, AssetType type, bool /*autoAcquire*/) {
  if (!fileName || !*fileName) return AssetUser();
  const std::wstring wanted = Canonical(fileName);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // A match keeps the spelling of the first request. The same path under two types gets two ids.
    if (entries_[i].type == type && Canonical(entries_[i].fileName.data()) == wanted)
      return AssetUser(static_cast<AssetId>(i + 1));
  }
  entries_.push_back(Entry{MSTR(fileName), type});
  return AssetUser(static_cast<AssetId>(entries_.size()));
}

AssetUser IAssetManager::GetAsset(AssetId id) { return Find(id) ? AssetUser(id) : AssetUser(); }

const IAssetManager::Entry* IAssetManager::Find(AssetId id) const {
  return id != kInvalidId && id <= entries_.size() ? &entries_[id - 1] : nullptr;
}

// The reference points into entries_, so it may dangle once GetAsset adds another entry.
const MSTR& AssetUser::GetFileName() const {
  const IAssetManager::Entry* entry = IAssetManager::GetInstance()->Find(id_);
  return entry ? entry->fileName : EmptyName();
}

AssetType AssetUser::GetType() const {
  const IAssetManager::Entry* entry = IAssetManager::GetInstance()->Find(id_);
  return entry ? entry->type : kOtherAsset;
}

bool AssetUser::GetFullFilePath(MSTR& path) const {
  const MSTR& name = GetFileName();
  if (name.str().empty()) {
    path = MSTR();
    return false;
  }
  std::error_code ec;
  // With the error code a failure does not throw; path then falls back to the name with forward
  // slashes, and the answer is false. A folder also answers false.
  const std::filesystem::path full = std::filesystem::absolute(ToNativePath(Canonical(name.data())), ec);
  path = MSTR(ec ? Canonical(name.data()) : FromNativePath(full));
  return !ec && std::filesystem::is_regular_file(full, ec);
}

} // namespace MaxSDK::AssetManagement

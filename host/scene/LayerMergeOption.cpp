// The layer manager's duplicate-layer option of merges and the layer queries
// behind it.
#include "LayerMergeOption.h"

#include "LayerManager.h"
#include "win/HostPaths.h"
#include "win/IniFile.h"

namespace {

constexpr const wchar_t* kIniSection = L"LayerManager";
constexpr const wchar_t* kIniKey = L"DuplicateLayerWithoutSameHierarchyOnMerge";

ILayerManager* Manager() { return GetCOREInterface13()->GetLayerManager(); }

} // namespace

bool SameLayerHierarchy(ILayer* a, ILayer* b) {
  ILayer* pa = a ? a->GetParentLayer() : nullptr;
  ILayer* pb = b ? b->GetParentLayer() : nullptr;
  // A layer whose parent chain loops (a damaged file) is never the same.
  for (int depth = 0; depth < 1000; ++depth) {
    // The chains match only if both end at the same step: parents "Wing", "House" against "Wing"
    // alone differ at the second.
    if (!pa || !pb) return !pa && !pb;
    if (pa->GetName() != pb->GetName()) return false;
    pa = pa->GetParentLayer();
    pb = pb->GetParentLayer();
  }
  return false;
}

MSTR FreeLayerName(const MSTR& name) {
  ILayerManager* manager = Manager();
  if (!manager->GetLayer(name.data())) return name;
  std::wstring stem = name.str();
  while (!stem.empty() && stem.back() >= L'0' && stem.back() <= L'9') stem.pop_back();
  for (unsigned n = 1;; ++n) {
    // With "Walls12" taken the stem is "Walls" and the first try "Walls001". The width is a
    // minimum, so 999 is followed by 1000; a name of digits only leaves an empty stem.
    const MSTR candidate(FormatWide(L"%ls%03u", stem.c_str(), n));
    if (!manager->GetLayer(candidate.data())) return candidate;
  }
}

BOOL ILayerManager::GetDuplicateLayerWithoutSameHierarchyOnMerge() {
  if (duplicateOnMerge_ < 0) {
    const auto stored = IniFile::GetValue(GetMaxIniFilePath(), kIniSection, kIniKey);
    // Only a stored "0" turns the option off; a missing key or other text counts as on.
    duplicateOnMerge_ = stored && *stored == L"0" ? 0 : 1;
  }
  return duplicateOnMerge_ ? TRUE : FALSE;
}

void ILayerManager::SetDuplicateLayerWithoutSameHierarchyOnMerge(BOOL on, BOOL persist) {
  // Set even without persist, after which the getter no longer consults the INI file.
  duplicateOnMerge_ = on ? 1 : 0;
  if (persist) IniFile::SetValue(GetMaxIniFilePath(), kIniSection, kIniKey, on ? L"1" : L"0");
}

// Adding a material to a library under a name no other entry has.
#include "MtlBaseLib.h"

#include <string_view>
#include <vector>

namespace {

// The number n when name is stem followed by n as "%03u" writes it (at least
// three digits, no leading zero beyond them), else 0.
unsigned long long NumberAfter(std::wstring_view name, std::wstring_view stem) {
  if (name.size() < stem.size() + 3 || name.substr(0, stem.size()) != stem) return 0;
  const std::wstring_view digits = name.substr(stem.size());
  // Longer than any unsigned: no candidate is written so.
  if (digits.size() > 10 || (digits.size() > 3 && digits.front() == L'0')) return 0;
  unsigned long long n = 0;
  for (wchar_t ch : digits) {
    if (ch < L'0' || ch > L'9') return 0;
    n = n * 10 + static_cast<unsigned long long>(ch - L'0');
  }
  return n;
}

} // namespace

int MtlBaseLib::AddUnderFreeName(MtlBase* mtl) {
  if (!mtl) return -1;
  const int found = FindMtl(mtl);
  if (found >= 0) return found;
  if (FindMtlByName(mtl->GetName()) >= 0) {
    std::wstring stem = mtl->GetName().str();
    while (!stem.empty() && stem.back() >= L'0' && stem.back() <= L'9') stem.pop_back();
    // One look at every entry finds the numbers taken after the stem: among
    // 1 .. Count() + 1 one is free, so the lowest free one is below that.
    std::vector<bool> taken(static_cast<std::size_t>(Count()) + 2, false);
    for (MtlBase* entry : entries_) {
      if (!entry) continue;
      const unsigned long long n = NumberAfter(entry->GetName().str(), stem);
      if (n < taken.size()) taken[static_cast<std::size_t>(n)] = true;
    }
    unsigned n = 1;
    while (taken[n]) ++n;
    mtl->SetName(MSTR(FormatWide(L"%ls%03u", stem.c_str(), n)));
  }
  return Add(mtl);
}

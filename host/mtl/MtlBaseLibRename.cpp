// Adding a material to a library under a name no other entry has.
#include "MtlBaseLib.h"

int MtlBaseLib::AddUnderFreeName(MtlBase* mtl) {
  if (!mtl) return -1;
  const int found = FindMtl(mtl);
  if (found >= 0) return found;
  if (FindMtlByName(mtl->GetName()) >= 0) {
    std::wstring stem = mtl->GetName().str();
    while (!stem.empty() && stem.back() >= L'0' && stem.back() <= L'9') stem.pop_back();
    for (unsigned n = 1;; ++n) {
      MSTR candidate(FormatWide(L"%ls%03u", stem.c_str(), n));
      if (FindMtlByName(candidate) < 0) {
        mtl->SetName(std::move(candidate));
        break;
      }
    }
  }
  return Add(mtl);
}

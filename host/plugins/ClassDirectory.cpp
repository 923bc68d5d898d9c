#include "ClassDirectory.h"

#include "core/WStr.h"

#include <cwchar>

namespace {

bool SameText(const MCHAR* a, const MCHAR* b) { return a && b && std::wcscmp(a, b) == 0; }

} // namespace

bool ClassDirectory::AddClass(ClassDesc* cd, std::wstring& whyNot) {
  if (!cd) {
    whyNot = L"null class descriptor";
    return false;
  }
  const Class_ID id = cd->ClassID();
  const SClass_ID sid = cd->SuperClassID();
  if (ClassDesc* taken = FindClass(sid, id)) {
    const MCHAR* name = cd->ClassName();
    const MCHAR* takenName = taken->ClassName();
    whyNot = FormatWide(L"class %s (0x%08X, 0x%08X) of superclass 0x%X is already registered by %s",
                        name ? name : L"(unnamed)", id.PartA(), id.PartB(), sid,
                        takenName ? takenName : L"(unnamed)");
    return false;
  }
  classes_.push_back(cd);
  return true;
}

ClassDesc* ClassDirectory::FindClass(SClass_ID superClassId, const Class_ID& classId) const {
  for (ClassDesc* cd : classes_)
    if (cd->SuperClassID() == superClassId && cd->ClassID() == classId) return cd;
  return nullptr;
}

ClassDesc* ClassDirectory::FindClassByName(const MCHAR* name) const {
  if (!name) return nullptr;
  for (ClassDesc* cd : classes_)
    if (SameText(cd->ClassName(), name) || SameText(cd->InternalName(), name)) return cd;
  return nullptr;
}

ClassDirectory& GetClassDirectory() {
  static ClassDirectory directory;
  return directory;
}

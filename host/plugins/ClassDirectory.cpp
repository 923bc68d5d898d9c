/*
 * Keeps the registered class descriptors twice: in a list in registration order, which name lookup
 * scans, and in a hash table keyed by superclass and class ID. AddClass refuses a null descriptor
 * or a taken key, giving the reason in whyNot, and otherwise fills both.
 */
#include "ClassDirectory.h"

#include "core/WStr.h"

#include <cwchar>

namespace {

bool SameText(const MCHAR* a, const MCHAR* b) { return a && b && std::wcscmp(a, b) == 0; }

// Descriptors may answer their texts from one shared buffer, so a text is
// copied before the next is asked for.
std::wstring NameOf(ClassDesc* cd) {
  const MCHAR* name = cd->ClassName();
  return name ? name : L"(unnamed)";
}

} // namespace

bool ClassDirectory::AddClass(ClassDesc* cd, std::wstring& whyNot) {
  if (!cd) {
    whyNot = L"null class descriptor";
    return false;
  }
  const Class_ID id = cd->ClassID();
  const SClass_ID sid = cd->SuperClassID();
  if (ClassDesc* taken = FindClass(sid, id)) {
    const std::wstring name = NameOf(cd);
    const std::wstring takenName = NameOf(taken);
    whyNot = FormatWide(L"class %s (0x%08X, 0x%08X) of superclass 0x%X is already registered by %s", name.c_str(),
                        id.PartA(), id.PartB(), sid, takenName.c_str());
    return false;
  }
  classes_.push_back(cd);
  // Keeps the table at most half full, counting the new class: with 16 slots, the ninth makes 18 >
  // 16 and doubles it to 32.
  if (2 * classes_.size() > slots_.size()) {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    // Must precede the reinsertion, since Insert picks slots by mask_; masking needs a
    // power-of-two size, which doubling preserves.
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.cd) Insert(slot);
  }
  Insert({sid, id, cd, dynamic_cast<ClassDesc2*>(cd)});
  return true;
}

// Probes linearly, wrapping at the end; the loop ends only because a slot is free.
void ClassDirectory::Insert(const Slot& entry) {
  std::size_t i = Hash(entry.superClassId, entry.classId) & mask_;
  while (slots_[i].cd) i = (i + 1) & mask_;
  slots_[i] = entry;
}

ClassDesc* ClassDirectory::FindClassByName(const MCHAR* name) const {
  if (!name) return nullptr;
  // name may live in a buffer that a descriptor's answer overwrites.
  const std::wstring wanted = name;
  for (ClassDesc* cd : classes_) {
    if (SameText(cd->ClassName(), wanted.c_str())) return cd;
    if (SameText(cd->InternalName(), wanted.c_str())) return cd;
  }
  return nullptr;
}

ClassDirectory& GetClassDirectory() {
  static ClassDirectory directory;
  return directory;
}

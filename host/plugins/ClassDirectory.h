// The class directory: every class descriptor the host knows, from the host
// itself and from loaded plug-ins, found by (SuperClassID, Class_ID) as scene
// files store them, or by name as scripts give them.
#pragma once

#include "ClassDesc.h"

#include <cstdint>
#include <string>
#include <vector>

class ClassDirectory {
public:
  // Adds a descriptor. A descriptor whose (SuperClassID, Class_ID) is already
  // registered is refused, keeping the first: answers false and says why.
  bool AddClass(ClassDesc* cd, std::wstring& whyNot);

  // The descriptor of that class, or null. A scene read asks once per object,
  // so the answer comes from a table keyed by the ids each descriptor gave
  // when it was added (a descriptor's ids never change).
  ClassDesc* FindClass(SClass_ID superClassId, const Class_ID& classId) const { return Find(superClassId, classId).cd; }
  // The same for a class that describes its parameters (a ClassDesc2), or
  // null: a scene read asks it once per parameter block, and the answer was
  // told apart when the descriptor was added.
  ClassDesc2* FindClass2(SClass_ID superClassId, const Class_ID& classId) const {
    return Find(superClassId, classId).cd2;
  }
  // The first descriptor whose ClassName or InternalName is name (exact,
  // case-sensitive), or null.
  ClassDesc* FindClassByName(const MCHAR* name) const;

  // Registered descriptors in registration order.
  int Count() const { return static_cast<int>(classes_.size()); }
  ClassDesc* operator[](int i) const { return classes_.at(static_cast<std::size_t>(i)); }

private:
  // One class in the table; cd is null in an empty slot.
  struct Slot {
    SClass_ID superClassId = 0;
    Class_ID classId;
    ClassDesc* cd = nullptr;
    ClassDesc2* cd2 = nullptr; // cd as a ClassDesc2, or null
  };
  static std::size_t Hash(SClass_ID superClassId, const Class_ID& classId) {
    const std::uint64_t id = std::uint64_t{classId.PartA()} << 32 | classId.PartB();
    return static_cast<std::size_t>((id ^ std::uint64_t{superClassId} * 0xFF51AFD7ED558CCDull) * 0x9E3779B97F4A7C15ull >> 32);
  }
  // The class's slot, or an empty one when it is not registered.
  const Slot& Find(SClass_ID superClassId, const Class_ID& classId) const {
    for (std::size_t i = Hash(superClassId, classId) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.cd || (slot.classId == classId && slot.superClassId == superClassId)) return slot;
    }
  }
  void Insert(const Slot& entry);

  std::vector<ClassDesc*> classes_;
  // Open addressing with linear probing, at most half full, so a probe
  // always ends at an empty slot.
  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSlots);
  std::size_t mask_ = kFirstSlots - 1;
  static constexpr std::size_t kFirstSlots = 256;
};

// The process's one class directory.
ClassDirectory& GetClassDirectory();

// The class directory: every class descriptor the host knows, from the host
// itself and from loaded plug-ins, found by (SuperClassID, Class_ID) as scene
// files store them, or by name as scripts give them.
#pragma once

#include "ClassDesc.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ClassDirectory {
public:
  // Adds a descriptor. A descriptor whose (SuperClassID, Class_ID) is already
  // registered is refused, keeping the first: answers false and says why.
  bool AddClass(ClassDesc* cd, std::wstring& whyNot);

  // The descriptor of that class, or null. A scene read asks once per object,
  // so the answer comes from a table keyed by the ids each descriptor gave
  // when it was added (a descriptor's ids never change).
  ClassDesc* FindClass(SClass_ID superClassId, const Class_ID& classId) const;
  // The first descriptor whose ClassName or InternalName is name (exact,
  // case-sensitive), or null.
  ClassDesc* FindClassByName(const MCHAR* name) const;

  // Registered descriptors in registration order.
  int Count() const { return static_cast<int>(classes_.size()); }
  ClassDesc* operator[](int i) const { return classes_.at(static_cast<std::size_t>(i)); }

private:
  struct Key {
    SClass_ID superClassId;
    Class_ID classId;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const std::uint64_t id = std::uint64_t{k.classId.PartA()} << 32 | k.classId.PartB();
      return std::hash<std::uint64_t>()(id * 0x9E3779B97F4A7C15ull ^ k.superClassId);
    }
  };

  std::vector<ClassDesc*> classes_;
  std::unordered_map<Key, ClassDesc*, KeyHash> byId_;
};

// The process's one class directory.
ClassDirectory& GetClassDirectory();

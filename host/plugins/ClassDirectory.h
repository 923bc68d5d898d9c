// The class directory: every class descriptor the host knows, from the host
// itself and from loaded plug-ins, found by (SuperClassID, Class_ID) as scene
// files store them, or by name as scripts give them.
#pragma once

#include "ClassDesc.h"

#include <string>
#include <vector>

class ClassDirectory {
public:
  // Adds a descriptor. A descriptor whose (SuperClassID, Class_ID) is already
  // registered is refused, keeping the first: answers false and says why.
  bool AddClass(ClassDesc* cd, std::wstring& whyNot);

  // The descriptor of that class, or null.
  ClassDesc* FindClass(SClass_ID superClassId, const Class_ID& classId) const;
  // The first descriptor whose ClassName or InternalName is name (exact,
  // case-sensitive), or null.
  ClassDesc* FindClassByName(const MCHAR* name) const;

  // Registered descriptors in registration order.
  int Count() const { return static_cast<int>(classes_.size()); }
  ClassDesc* operator[](int i) const { return classes_.at(static_cast<std::size_t>(i)); }

private:
  std::vector<ClassDesc*> classes_;
};

// The process's one class directory.
ClassDirectory& GetClassDirectory();

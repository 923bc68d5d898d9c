#include "CreateInstance.h"

#include "ClassDirectory.h"

Animatable* CreateInstance(SClass_ID superClassId, Class_ID classId) {
  ClassDesc* cd = GetClassDirectory().FindClass(superClassId, classId);
  // Descriptors answer their objects as Animatable pointers.
  return cd ? static_cast<Animatable*>(cd->Create(FALSE)) : nullptr;
}

// Making an object of any class the host knows, by the identities scene files
// store: what plug-ins call when they need a host class they do not link
// against (default controllers, stand-ins).
#pragma once

#include "core/ClassId.h"

class Animatable;

// A new object of the class registered under (superClassId, classId) in the
// class directory, made through its descriptor; null for a class the host
// does not know or a descriptor that makes nothing.
Animatable* CreateInstance(SClass_ID superClassId, Class_ID classId);

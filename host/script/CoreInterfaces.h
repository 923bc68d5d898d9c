// The registry of published interfaces: core interfaces by Interface_ID and
// by name, and the mixin descriptors bound to each class descriptor.
// Descriptors enter and leave it themselves (FPInterfaceDesc).
#pragma once

#include "FPInterface.h"

// The core interface with that id, or null.
FPInterface* GetCOREInterface(Interface_ID id);
// The core interface with that internal name (case ignored), or null.
FPInterface* GetCOREInterfaceByName(const MCHAR* name);
int NumCOREInterfaces();
FPInterface* GetCOREInterfaceAt(int i);

// The descriptors bound to a class descriptor, in registration order.
std::vector<FPInterfaceDesc*> GetInterfaceDescsOf(const ClassDesc* cd);

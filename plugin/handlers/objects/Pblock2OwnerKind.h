// The record kind a parameter block 2 gets from its owner when no more
// specific rule of the kind classifier decides.
#pragma once

#include "core/ClassId.h"

class Animatable;

// 0x230029 for a custom-attribute owner; 0x23002A for the position
// controllers (0x2019, 0) and (0x2011, 0) and the rotation controllers
// (0x2020, 0) and (0x2021, 0); 0x230004 for any other owner, null included.
int Pblock2OwnerKind(Animatable* owner);
// The same for an owner whose classes the caller read already.
int Pblock2OwnerKind(SClass_ID sc, const Class_ID& id);

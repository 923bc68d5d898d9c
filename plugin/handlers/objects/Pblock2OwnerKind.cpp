/*
 * Picks a record kind from the owner's classes. Superclass and class id must match together:
 * (0x2019, 0) counts for a position controller but not for a rotation controller.
 */
#include "handlers/objects/Pblock2OwnerKind.h"

#include "refs/Animatable.h"

int Pblock2OwnerKind(Animatable* owner) {
  return owner == nullptr ? 0x230004 : Pblock2OwnerKind(owner->SuperClassID(), owner->ClassID());
}

int Pblock2OwnerKind(SClass_ID sc, const Class_ID& id) {
  if (sc == CUST_ATTRIB_CLASS_ID) return 0x230029;
  if (sc == CTRL_POSITION_CLASS_ID && (id == Class_ID(0x2019, 0) || id == Class_ID(0x2011, 0))) return 0x23002A;
  if (sc == CTRL_ROTATION_CLASS_ID && (id == Class_ID(0x2020, 0) || id == Class_ID(0x2021, 0))) return 0x23002A;
  return 0x230004;
}

/*
 * Chooses replacements by superclass: shapes are told apart from other objects, and controllers
 * are looked up in a fixed table.
 */
#include "util/StandInObjects.h"

#include "plugins/CreateInstance.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyShape.h"


namespace {

struct DefaultController {
  SClass_ID superClassId;
  Class_ID classId;
};

constexpr DefaultController kDefaultControllers[] = {
    {0x9003, Class_ID(0x2001, 0)},   {0x9005, Class_ID(0x442314, 0)}, {0x9008, Class_ID(0x2005, 0)},
    {0x900B, Class_ID(0x2002, 0)},   {0x900C, Class_ID(0x2003, 0)},   {0x900D, Class_ID(0x2004, 0)},
    {0x9012, Class_ID(0x442316, 0)},
};

} // namespace

Object* CreatePlaceholderForObject(Object* object) {
  if (object && object->SuperClassID() == SHAPE_CLASS_ID) return new EmptyShape();
  return new EmptyBaseObject();
}

Animatable* CreateDefaultController(SClass_ID superClassId, const Class_ID& classId) {
  // A match on the family overrides the class asked for: with superclass 0x9003, classId is
  // ignored and Class_ID(0x2001, 0) is made. Only a superclass missing from the table uses
  // classId.
  for (const DefaultController& d : kDefaultControllers)
    if (d.superClassId == superClassId) return CreateInstance(d.superClassId, d.classId);
  return CreateInstance(superClassId, classId);
}

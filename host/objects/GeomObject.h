// GeomObject: the family of geometric objects (SuperClassID 0x10), the
// objects that render as surfaces.
#pragma once

#include "Object.h"

class GeomObject : public Object {
public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  int IsRenderable() override { return 1; }
};

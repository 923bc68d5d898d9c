// HelperObject: the family of helper objects (SuperClassID 0x50), objects
// that organise a scene and never render.
#pragma once

#include "Object.h"

class HelperObject : public Object {
public:
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  int IsRenderable() override { return 0; }
};

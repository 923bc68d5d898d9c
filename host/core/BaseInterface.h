// Root of every interface an object hands out by Interface_ID
// (Animatable::GetInterface(Interface_ID)): function-published interfaces,
// mixins and the node interfaces derive from it.
#pragma once

#include "ClassId.h"

class BaseInterface {
public:
  virtual ~BaseInterface() = default;
  virtual Interface_ID GetID() { return Interface_ID(0, 0); }
};

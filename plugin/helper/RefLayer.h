// RefLayer: one layer that holds nodes of a reference, as its helper keeps
// it. The helper owns the entry; the layer itself is one of the helper's
// references (the entry's pointer is that reference's store).
#pragma once

#include "core/WStr.h"

class ILayer;

struct RefLayer {
  // Null once the layer is released (deleted by the user, or never restored
  // from a file).
  ILayer* layer = nullptr;
  // The layer's name as merged from the referenced file.
  MSTR name;
};

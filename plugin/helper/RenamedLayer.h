// RenamedLayer: a rename the user made to a reference layer, kept by the
// helper so that the next load names the merged layer the same way.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

struct RenamedLayer {
  // The layer's name as merged from the referenced file.
  MSTR oldName;
  // The name the user gave the reference layer.
  MSTR newName;
  // Non-zero: newName is used as it is, without the reference's name prefix.
  int absolute = 0;
};

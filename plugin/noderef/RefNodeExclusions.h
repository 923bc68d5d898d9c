#pragma once

// A node record's exclusion data: the lights whose lists name the node and
// the other holders of such lists, as recorded (each referenced through a
// slot of the record) and as the latest exclusion scan found them. Few nodes
// are named in any list, so a record makes this block only when the first
// entry comes and reads an absent one as empty.

#include "core/Tab.h"

class ReferenceTarget;

struct RefNodeExclusions {
  Tab<ReferenceTarget*> lights;
  Tab<ReferenceTarget*> foundLights;
  Tab<ReferenceTarget*> holders;
  Tab<ReferenceTarget*> foundHolders;
  // The list index within each holder, beside holders and foundHolders.
  Tab<int> holderLists;
  Tab<int> foundHolderLists;
};

// What a record without the block reads.
inline const RefNodeExclusions kNoRefNodeExclusions{};

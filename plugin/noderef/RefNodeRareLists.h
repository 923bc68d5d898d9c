#pragma once

// A node record's rarely used lists, in one block: few nodes are named in an
// exclusion list or have a modifier of the file deleted, renamed or switched
// locally, so a record makes the block only when the first entry comes and
// reads an absent one as empty.

#include "core/Tab.h"
#include "noderef/RefModifier.h"

class ReferenceTarget;

struct RefNodeRareLists {
  // The lights whose exclusion lists name the node and the other holders of
  // such lists, as recorded (each referenced through a slot of the record)
  // and as the latest exclusion scan found them.
  Tab<ReferenceTarget*> lights;
  Tab<ReferenceTarget*> foundLights;
  Tab<ReferenceTarget*> holders;
  Tab<ReferenceTarget*> foundHolders;
  // The list index within each holder, beside holders and foundHolders.
  Tab<int> holderLists;
  Tab<int> foundHolderLists;
  // The local changes to the file's modifiers; the record owns the entries.
  Tab<ModDeleted*> deletedMods;
  Tab<ModChangedName*> renamedMods;
  Tab<ModChangedToggles*> toggledMods;
};

// What a record without the block reads.
inline const RefNodeRareLists kNoRefNodeRareLists{};

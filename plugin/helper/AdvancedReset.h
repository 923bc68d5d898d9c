// Advanced Reset: a partial reset that drops only the chosen kinds of
// override (base object, modifiers, transform, material, object properties,
// parenting, name, layer, deleted nodes) of the chosen object categories,
// for whole references or for chosen nodes, and then reloads the affected
// references in one batch so that the file's content shows where the
// overrides were. The core interface's AdvancedReset hands its arguments to
// RunAdvancedReset (helper/CoreInterfaceOperations.h); the records interpret the
// flag word in their own Reset.
#pragma once

#include "core/BitArray.h"
#include "core/HostTypes.h"

class KelvaronsHelper;

// The reset flag word handed to every record's Reset.
enum AdvancedResetFlag : DWORD {
  kResetWholeReferences = 0x1,
  // Chosen nodes: the records skip their category test.
  kResetChosenNodes = 0x2,
  // Category bit i of the caller's choice sets kResetFirstCategory << i.
  kResetFirstCategory = 0x8,
  // Parameter bit i of the caller's choice sets kResetFirstParameter << i.
  kResetFirstParameter = 0x800,
  kResetMaterialOverrides = 0x4000,
  kResetLayerRecords = 0x40000,
  kResetDeletedNodes = 0x80000,
};

// Object categories: geometry, shapes, lights, cameras, helpers, space
// warps, particle systems, bone objects.
constexpr int kResetCategoryCount = 8;
// Parameter groups: base object, modifiers, transform, material, object
// properties, parenting, name, layer, deleted nodes.
constexpr int kResetParameterCount = 9;

// The category and parameter bits of the flag word. A null choice means
// all of its kind (0x7F8, 0xFF800); an empty one none; bits past the eight
// categories and nine parameter groups are ignored.
DWORD AdvancedResetFlags(const BitArray* category, const BitArray* parameters);

// Resets one whole reference with flags: every node record, the material
// records with the material bit, the layer records and layer renames with
// the layer bit (the next load organises the layers afresh) and the names of
// the nodes the user deleted with the deleted-nodes bit (they come back with
// the next load). Does not reload. Answers 1.
int ResetReferenceOverrides(KelvaronsHelper* helper, DWORD flags);

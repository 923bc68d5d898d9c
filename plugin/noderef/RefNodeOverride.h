// RefNodeOverride: the bits of a RefNode's override word. Each Override* bit
// says that the user changed that node property locally, so that a reload
// re-applies the recorded value (RefNode::Override, in the order the apply
// steps run there); the other bits describe the record.
#pragma once

#include "core/HostTypes.h"

enum RefNodeOverride : DWORD {
  // Scene objects outside the reference use the node (or it carries a
  // replaced stack): an unload keeps it as a placeholder.
  HasLocalDependents = 0x1,
  OverrideName = 0x2,
  // The locally given name lacks the reference's prefix: no prefix is put on.
  NameUnprefixed = 0x4,
  OverrideMaterial = 0x8,
  ModsModified = 0x10,
  ModsFullStack = 0x20,
  OverrideParent = 0x40,
  OverrideChildren = 0x80,
  OverrideGrouping = 0x100,
  OverrideLayer = 0x200,
  OverrideObjectOffsetTM = 0x400,
  OverrideSkinPose = 0x800,
  OverrideWireColor = 0x1000,
  OverrideHidden = 0x2000,
  OverrideFrozen = 0x4000,
  OverridePropsDisplay = 0x8000,
  OverridePropsRender = 0x10000,
  OverridePropsUser = 0x20000,
  OverridePropsBone = 0x40000,
  ModsReplaced = 0x80000,
  OverrideTMLocksFlags = 0x100000,
  OverrideExclList = 0x200000,
  OverrideObjLocDep = 0x400000,
  OverrideSelectionSets = 0x800000,
  OverrideExclListMisc = 0x1000000,
};

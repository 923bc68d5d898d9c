// What the load calls of operations that come with later work: the render
// swap query of a nested reference (unload and reload), the merge for good
// of a nested reference and the duplicated-names warning (reference
// operations). Until they arrive each
// raises the script error "<name> is not available", so a load never takes a
// missing answer for one.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"

class INode;
class KelvaronsHelper;

// Whether the helper's reference needs its proxy swapped in at render time
// (defined with the reload, ReloadReference.cpp).
BOOL NeedsRenderSwap(KelvaronsHelper* helper);
// The nested helper's Merge: its records let their objects go, which stay as
// ordinary merged content, and its node is deleted.
void MergeNestedReference(KelvaronsHelper* nested);
// Warns of merged nodes that share their names (DuplicatedNames.cpp).
void WarnDuplicatedNames(KelvaronsHelper* helper, const Tab<INode*>& mergedNodes);

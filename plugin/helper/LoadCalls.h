// What the load calls of operations defined elsewhere: the render swap query
// of a nested reference (unload and reload), the merge for good of a nested
// reference (MergeReference.cpp) and the duplicated-names warning.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"

class INode;
class KelvaronsHelper;

// Whether the helper's reference needs its proxy swapped in at render time
// (defined with the reload, ReloadReference.cpp).
BOOL NeedsRenderSwap(KelvaronsHelper* helper);
// The nested helper's Merge: its records let their objects go, which stay as
// ordinary merged content, and its node is deleted. Throws what the merge
// throws; the load then fails and reports it.
void MergeNestedReference(KelvaronsHelper* nested);
// Warns of merged nodes that share their names (DuplicatedNames.cpp).
void WarnDuplicatedNames(KelvaronsHelper* helper, const Tab<INode*>& mergedNodes);

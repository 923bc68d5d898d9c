// What a merge asks when a layer read from the file has the name of a scene
// layer: whether the two sit under the same parents, and which free name the
// read layer takes when it becomes a layer of its own. Used by
// ILayerManager::JoinLoadedLayer under the duplicate-layer option.
#pragma once

#include "core/WStr.h"

class ILayer;

// Whether a and b have parents of the same names, up to the top.
bool SameLayerHierarchy(ILayer* a, ILayer* b);
// name when no scene layer has it; otherwise its trailing digits give way to
// the lowest number of at least three digits that no scene layer has.
MSTR FreeLayerName(const MSTR& name);

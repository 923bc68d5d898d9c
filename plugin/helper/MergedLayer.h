// MergedLayer: one layer that a merge touched, as the load sees it between
// the merge and the organisation of the reference's layers. Made and freed
// by the load; lives for one load only.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"
#include "core/WStr.h"

class ILayer;
class INode;

struct MergedLayer {
  // snapshot: the scene's layers before the merge.
  MergedLayer(ILayer* layer, const Tab<ILayer*>& snapshot);

  // Replaced by the layer that finally holds the nodes; null once deleted.
  ILayer* layer = nullptr;
  // The layer's name when the record was made (as merged from the file).
  MSTR name;
  // 1 when the layer existed before the merge.
  int existedBefore = 0;
  // Merged nodes on this layer, each once.
  Tab<INode*> nodes;
  // The record of the layer's parent layer, or null.
  MergedLayer* parent = nullptr;
};

// The first record whose layer is layer, or null.
MergedLayer* FindMergedLayer(ILayer* layer, const Tab<MergedLayer*>& records);

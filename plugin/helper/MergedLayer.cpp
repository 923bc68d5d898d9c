/*
 * Builds the load's record of one layer, noting whether the snapshot taken before the merge
 * already held it, and finds a record again by layer pointer.
 */
#include "helper/MergedLayer.h"

#include "scene/LayerManager.h"

MergedLayer::MergedLayer(ILayer* mergedLayer, const Tab<ILayer*>& snapshot) : layer(mergedLayer) {
  if (layer) name = layer->GetName();
  for (int i = 0; i < snapshot.Count(); ++i) {
    if (snapshot[i] == layer) {
      existedBefore = 1;
      break;
    }
  }
}

MergedLayer* FindMergedLayer(ILayer* layer, const Tab<MergedLayer*>& records) {
  for (int i = 0; i < records.Count(); ++i)
    if (records[i] && records[i]->layer == layer) return records[i];
  return nullptr;
}

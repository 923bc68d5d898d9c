// The helper's listing of its lists on the listener (PrintData).
#include "helper/KelvaronsHelper.h"

#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"
#include "noderef/RefNode.h"
#include "records/RefMaterial.h"
#include "scene/LayerManager.h"
#include "script/Listener.h"

// Prints the counts and the two name lists first, then one block per node record, material record
// and layer. The mode is not used here; it is only handed to each record's PrintInfo.
void KelvaronsHelper::PrintData(int mode) {
  the_listener->printf(L"\nNum RefNodes: %d\nNum RefMaterials:%d\nNum RefLayers:%d\nNum NodesToDelete:%d\n\n",
                       refNodes.Count(), refMaterials.Count(), refLayers.Count(), NodesToDelete.Count());
  the_listener->printf(L"\nNodesToDelete:\n");
  for (int i = 0; i < NodesToDelete.Count(); ++i)
    the_listener->printf(L"%s,\n", NodesToDelete[i] ? NodesToDelete[i]->data() : L"");
  if (NodesToDelete.Count() == 0) the_listener->printf(L"None\n");
  the_listener->printf(L"\nRenamedLayers:\n");
  // Null entries are skipped here, while a null entry of NodesToDelete prints as an empty name.
  // "None" depends on the count alone, so a table holding just null entries prints neither lines
  // nor "None". A nonzero absolute adds the suffix, as in "Walls -> House_Walls (Full)".
  for (int i = 0; i < renamedLayers.Count(); ++i) {
    if (!renamedLayers[i]) continue;
    const RenamedLayer& entry = *renamedLayers[i];
    the_listener->printf(L"%s -> %s%s\n", entry.oldName.data(), entry.newName.data(), entry.absolute ? L" (Full)" : L"");
  }
  if (renamedLayers.Count() == 0) the_listener->printf(L"None\n");
  the_listener->printf(L"\n");
  the_listener->flush();
  for (int i = 0; i < refNodes.Count(); ++i) {
    if (refNodes[i]) {
      refNodes[i]->PrintInfo(mode);
    } else {
      // An empty slot still gets its block, so the blocks keep the table's order and positions.
      the_listener->printf(L"\nRefNode: NULL\n\n");
      the_listener->flush();
    }
  }
  for (int i = 0; i < refMaterials.Count(); ++i) {
    if (refMaterials[i]) {
      refMaterials[i]->PrintInfo(mode);
    } else {
      the_listener->printf(L"\nRefMaterial: NULL\n\n");
      the_listener->flush();
    }
  }
  for (int i = 0; i < refLayers.Count(); ++i) {
    // A missing entry and an entry whose layer is gone both print as NULL.
    ILayer* layer = refLayers[i] ? refLayers[i]->layer : nullptr;
    the_listener->printf(L"\nRefLayer: %s\n\n", layer ? layer->GetName().data() : L"NULL");
    the_listener->flush();
  }
}

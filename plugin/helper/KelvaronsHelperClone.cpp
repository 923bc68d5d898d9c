// Cloning a helper: outside a duplicate only its parameters go with the
// clone; a duplicate also takes the overridden records and the deleted names.
#include "helper/KelvaronsHelper.h"

#include "noderef/RefNode.h"
#include "params/IParamBlock2.h"
#include "records/RefMaterial.h"
#include "util/OperationState.h"

namespace {

// The clone's table gets as many entries as the source's; each overridden
// record's clone goes to its position, the others stay null.
template <typename Record>
void CloneOverriddenRecords(KelvaronsHelper* clone, Tab<Record*>& cloneTable, Tab<Record*>& table, RemapDir& remap,
                            int (KelvaronsHelper::*refIndex)(int) const) {
  cloneTable.SetCount(table.Count());
  for (int i = 0; i < table.Count(); ++i) cloneTable[i] = nullptr;
  for (int i = 0; i < table.Count(); ++i) {
    if (table[i] && table[i]->IsOverridden())
      clone->ReplaceReference((clone->*refIndex)(i), remap.CloneRef(table[i]));
  }
}

} // namespace

ReferenceTarget* KelvaronsHelper::Clone(RemapDir& remap) {
  auto* clone = new KelvaronsHelper(FALSE);
  clone->ReplaceReference(PBLOCK_REF, pblock ? remap.CloneRef(pblock) : nullptr);
  if (GetOperationState() == Duplicating) {
    // Node records first: the material slots are numbered after them.
    CloneOverriddenRecords(clone, clone->refNodes, refNodes, remap, &KelvaronsHelper::RefNodeRefIndex);
    CloneOverriddenRecords(clone, clone->refMaterials, refMaterials, remap, &KelvaronsHelper::RefMaterialRefIndex);
    for (int i = 0; i < NodesToDelete.Count(); ++i) {
      MSTR* name = new MSTR(NodesToDelete[i] ? *NodesToDelete[i] : MSTR());
      clone->NodesToDelete.Append(1, &name);
    }
    if (pblock) pblock->SetValue(PB_SELECTED_IN_MANAGER, 0, FALSE);
  }
  BaseClone(this, clone, remap);
  return clone;
}

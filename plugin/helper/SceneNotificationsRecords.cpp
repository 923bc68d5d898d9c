// What a node record asks of its helper when the user deletes its node.
#include "helper/SceneNotifications.h"

#include "helper/KelvaronsHelper.h"
#include "noderef/RefNode.h"
#include "records/StringTabRestore.h"
#include "undo/Hold.h"

void RemoveRefNodeRecord(KelvaronsHelper* helper, RefNode* record) {
  if (!helper || !record) return;
  const int index = helper->refNodes.Find(record);
  if (index < 0) return;
  if (theHold.Holding()) theHold.Put(new StringTabRestore(&helper->NodesToDelete));
  MSTR* name = new MSTR(record->GetName());
  helper->NodesToDelete.Append(1, &name);
  // Last: the record may go with the helper's reference to it.
  helper->DeleteReference(helper->RefNodeRefIndex(index));
}

#include "helper/BatchSelectionSets.h"

#include "noderef/RefNode.h"
#include "scene/INode.h"
#include "scene/NamedSelSetManager.h"
#include "script/CoreInterfaces.h"
#include "util/SelectionSetBookkeeping.h"

void PushSelectionSetsToRefNodes() {
  if (auto* sets = dynamic_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE))) {
    for (int i = 0; i < sets->GetNumNamedSelSets(); ++i) {
      Tab<INode*> members;
      sets->GetNamedSelSetList(members, i);
      for (int m = 0; m < members.Count(); ++m)
        if (RefNode* record = FindRefNode(members[m])) record->AddSelectionSet(i);
    }
  }
  ResetSelectionSetStash();
}

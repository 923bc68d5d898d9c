#include "helper/BatchSelectionSets.h"

#include "helper/HelperLists.h"
#include "helper/KelvaronsHelper.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeOverride.h"
#include "scene/INode.h"
#include "scene/NamedSelSetManager.h"
#include "script/CoreInterfaces.h"
#include "util/SelectionSetBookkeeping.h"

namespace {

// Whether forgetting record's sets changes anything. Asked before its node:
// most records hold no set, and a pass over them all should not read every
// node.
bool HoldsSelectionSets(const RefNode* record) {
  return record->GetSelectionSets().Count() > 0 || record->TestOverrideFlag(OverrideSelectionSets);
}

} // namespace

void PushSelectionSetsToRefNodes() {
  // A loaded record's sets are those its node is in now, whichever reference
  // the batch reloads: sets kept from an earlier batch would put the node
  // back where the user took it out, or by a stale index into another set.
  // An unloaded record keeps its sets, which follow set deletions.
  for (KelvaronsHelper* helper : GetHelperList()) {
    if (!helper) continue;
    for (int i = 0; i < helper->refNodes.Count(); ++i)
      if (RefNode* record = helper->refNodes[i];
          record && record->IsLoaded() && HoldsSelectionSets(record) && record->GetNode())
        record->ForgetSelectionSets();
  }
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

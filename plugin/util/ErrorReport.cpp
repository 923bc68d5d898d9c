/*
 * Turns a failure into one message, shows it and then cleans up. ReportMergeError adds its node
 * count and passes on to ReportReferenceError, which adds the summary, last step and inner
 * message, shows the text and runs the registered hooks. The hooks are shared state; one that is
 * not set is skipped.
 */
#include "util/ErrorReport.h"

#include "util/OperationState.h"
#include "util/ReferenceError.h"
#include "util/ReferenceErrorDialog.h"

#include "entry/Resources.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

ReferenceReportHooks gHooks;

void AppendInner(MSTR& text, const MAXException* inner) {
  if (!inner)
    return;
  text.Append(L"\n\n");
  text += inner->ErrorMessage();
}

} // namespace

void ReportOperationError(MSTR message, int step, const MAXException* inner) {
  // Step 0 is a valid label, so only a negative step means that there is none.
  if (step >= 0) {
    message.Append(L"\nLast Operation: ");
    message.Append(GetString(step));
  }
  AppendInner(message, inner);
  ShowReferenceError(message);
}

// Replaces all three hooks at once, so a member left null in hooks switches that action off.
void SetReferenceReportHooks(const ReferenceReportHooks& hooks) { gHooks = hooks; }

MSTR GetReferenceSummary(KelvaronsHelper* helper) {
  // ReportReferenceError catches this and prints "Unknown Reference Data" instead.
  if (!gHooks.describe || !helper)
    throw MAXException(L"No reference data", 0);
  ReferenceSummary summary;
  gHooks.describe(helper, summary);
  MSTR text(L"Name: ");
  text += summary.nodeName;
  text.AppendFormat(L"\nRefNodes: %d", summary.refNodes);
  text.AppendFormat(L", RefMaterials: %d", summary.refMaterials);
  text.AppendFormat(L", RefLayers: %d", summary.refLayers);
  text.AppendFormat(L"\nNodesToDelete: %d", summary.nodesToDelete);
  text.AppendFormat(L", RenamedLayers: %d", summary.renamedLayers);
  return text;
}

void ReportReferenceError(KelvaronsHelper* helper, MSTR message, BOOL unload, BOOL postProcess, int step,
                          const MAXException* inner) {
  message.Append(L"\n");
  // Nothing thrown while the summary is built may escape, or the failure itself would go
  // unreported and the unload and batch steps below would not run.
  try {
    message += GetReferenceSummary(helper);
  } catch (...) {
    message.Append(L"Unknown Reference Data");
  }
  AppendLastOperation(message, step);
  AppendInner(message, inner);
  // Set before the dialog and both hooks, so all of them run in the Idle state.
  SetOperationState(Idle);
  ShowReferenceError(message);
  if (unload && helper && gHooks.unload)
    gHooks.unload(helper);
  if (postProcess && gHooks.postProcess)
    gHooks.postProcess();
}

void ReportMergeError(KelvaronsHelper* helper, MSTR message, const Tab<INode*>& mergedNodes, BOOL unload,
                      BOOL postProcess, int step, const MAXException* inner) {
  // Take the handles while the nodes are certainly alive: only entries found
  // among the scene's nodes are read at all.
  std::unordered_set<INode*> sceneNodes;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    sceneNodes.insert(node);
    return true;
  });
  std::vector<ULONG> handles;
  for (int i = 0; i < mergedNodes.Count(); ++i)
    if (sceneNodes.count(mergedNodes[i]))
      handles.push_back(mergedNodes[i]->GetHandle());

  // Counts the whole table, including entries that are no longer in the scene: 5 entries with 3
  // live nodes print 5.
  message.AppendFormat(L"\nMerged Nodes: %d", mergedNodes.Count());
  ReportReferenceError(helper, std::move(message), unload, postProcess, step, inner);

  try {
    Interface* ip = GetCOREInterface();
    // Each handle is looked up only now, after the unload hook has had its turn. A node that is
    // already gone gives null and is passed over.
    for (ULONG handle : handles)
      if (INode* node = ip->GetINodeByHandle(handle))
        ip->DeleteNode(node, FALSE);
  } catch (...) {
    // What a failed load merged is cleaned up as far as possible; the user
    // has already been told of the failure.
  }
}

// The report side of the error chain: called from the catch blocks of the
// outermost operations, these compose the final text, show it in the
// "Reference Error" dialog (nothing in quiet mode) and leave the scene in a
// defined state. They return normally.
#pragma once

#include "core/HostTypes.h"
#include "core/MaxException.h"
#include "core/Tab.h"
#include "core/WStr.h"

class INode;
class KelvaronsHelper;

// A failure outside one reference (batch bracket, scene save, save-as): the
// message, "\nLast Operation: " and the step's label when step is 0 or more,
// the inner message after a blank line. Changes no operation state; the save
// callers set Idle themselves right after.
void ReportOperationError(MSTR message, int step, const MAXException* inner = nullptr);

// The figures of a helper that a reference report prints.
struct ReferenceSummary {
  MSTR nodeName; // empty when the helper has no node
  int refNodes = 0;
  int refMaterials = 0;
  int refLayers = 0;
  int nodesToDelete = 0;
  int renamedLayers = 0;
};

// What a reference report needs of the reference helper and the batch
// bracket. The helper module registers these once when it loads; until then
// a report has no reference data and nothing to unload or close.
struct ReferenceReportHooks {
  // Fills the summary of helper; may throw when the helper's data is damaged.
  void (*describe)(KelvaronsHelper* helper, ReferenceSummary& summary) = nullptr;
  // Unloads the reference after its failure.
  void (*unload)(KelvaronsHelper* helper) = nullptr;
  // Closes the batch bracket the failed operation opened.
  void (*postProcess)() = nullptr;
};
void SetReferenceReportHooks(const ReferenceReportHooks& hooks);

// "Name: <node>\nRefNodes: n, RefMaterials: n, RefLayers: n\nNodesToDelete: n,
// RenamedLayers: n". Throws when the helper cannot describe itself.
MSTR GetReferenceSummary(KelvaronsHelper* helper);

// A failure of one reference (unload, dismiss, load): the message, a line
// break, the helper's summary ("Unknown Reference Data" when it cannot be
// built), "\nLastOperation: " and the step's label when step is 0 or more,
// the inner message after a blank line. Sets the operation state to Idle,
// shows the text, then unloads the reference when unload is set and closes
// the batch when postProcess is set (callers set it when the failed operation
// opened the batch itself and it is still open).
void ReportReferenceError(KelvaronsHelper* helper, MSTR message, BOOL unload, BOOL postProcess, int step,
                          const MAXException* inner = nullptr);

// A failed load: the message, "\nMerged Nodes: n" with the number of merged
// nodes, then ReportReferenceError; afterwards deletes the merged nodes that
// are still in the scene (the unload may have deleted some). Nodes are told
// apart by handle, never by address, since a freed node's address can come
// back as a new node. Entries that are no longer scene nodes when the report
// starts are left alone; failures while deleting are ignored.
void ReportMergeError(KelvaronsHelper* helper, MSTR message, const Tab<INode*>& mergedNodes, BOOL unload,
                      BOOL postProcess, int step, const MAXException* inner = nullptr);

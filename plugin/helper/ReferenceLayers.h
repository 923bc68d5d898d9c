// The layers of a reference: after a merge the merged layers are named for
// the reference (its name prefix and "_" in front, or the user's rename),
// merged into existing layers of that name or renamed, dropped when they
// brought no nodes, given their parents back, and kept by the helper as
// RefLayer entries. Also the layer operations of prefix changes and
// dismissal, and the handler that forgets layers the user deleted.
#pragma once

#include "core/HostTypes.h"
#include "core/MaxException.h"
#include "core/Tab.h"
#include "core/WStr.h"

class ILayer;
class KelvaronsHelper;
struct MergedLayer;
struct NotifyInfo;

// Called by the load once its nodes are matched. Throws "Error Monitoring
// Layers" (a host error) or "Unknown Error Monitoring Layers" (anything
// else) through ThrowLayerError; the load then fails.
void OrganizeMergedLayers(KelvaronsHelper* helper, Tab<MergedLayer*>& records);

// TRUE when the layer or any of its child layers holds nodes; FALSE for a
// layer without the layer-properties interface.
BOOL LayerHasNodes(ILayer* layer);

// Drops the helper's RefLayer entries that lost their layer or their name
// (from the last to the first).
void PruneRefLayers(KelvaronsHelper* helper);

// Notification 149 (layer deleted), registered per helper with the helper
// as parameter: every RefLayer of that layer releases it and stays, without
// layer, until the next prune.
void LayerDeletedCallback(void* param, NotifyInfo* info);

// Renames the reference layer layer to newName for helper's nodes on it.
// Answers the layer that now holds them when they were moved (into an
// existing layer of that name: mergedIntoExisting FALSE; into a new one:
// TRUE), or null when layer itself was renamed in place.
ILayer* RenameReferenceLayer(KelvaronsHelper* helper, ILayer* layer, const MCHAR* newName, BOOL& mergedIntoExisting);

// Deletes the helper's reference layers that hold nothing any more, child
// layers first; never leaves a deleted layer current.
void RemoveEmptyReferenceLayers(KelvaronsHelper* helper);

// Deletes the layers not among before (the scene's layers, less the default
// layer, when a load began) that hold no nodes and no child layers, child
// layers first: a failed load leaves the layers as they were. Never leaves a
// deleted layer current.
void RemoveNewEmptyLayers(const Tab<ILayer*>& before);

// The layer organisation's error: message, then (with a record) the line
// "\nLayer Crashed: <name> (<layer>), existed: <0|1>, numNodes: <n>" or
// "\nLayer Data Corrupted" when the record cannot be read, then the last
// step and the inner text.
[[noreturn]] void ThrowLayerError(MSTR message, MergedLayer* record, int step, const MAXException* inner = nullptr);

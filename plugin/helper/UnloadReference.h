// The unload: takes one reference's merged content out of the scene while
// keeping everything the reference knows about it. Every record first
// remembers its state; merged nodes that local objects depend on stay as
// stand-ins (lightened in place, or replaced by a placeholder node of the
// same name that takes over their dependents when their transform
// controller cannot be replaced); nodes whose modifier stack was replaced
// locally stay untouched; every other merged node is deleted. The records
// remain, so a load afterwards re-applies every override.
//
// Hazards: runs inside the batch bracket (opening and closing it itself only
// when no batch is open) and clears the undo buffer; inside an active hold
// the unload is accepted as the nested hold "KVU". A failure is reported
// ("Error Unloading Reference") and never thrown. Cost grows with the number
// of records, not with the size of the scene.
#pragma once

#include "core/HostTypes.h"
#include "core/Matrix3.h"

class INode;
class KelvaronsHelper;

// Broadcast with the helper as call parameter when an unload starts, and
// when it ends without failure.
constexpr int NOTIFY_KV_PRE_UNLOAD = 0xDFA2;
constexpr int NOTIFY_KV_POST_UNLOAD = 0xDFA3;

// Unloads helper's reference; answers the number of nodes the host deleted,
// 0 after a failure (reported, with the nested hold closed as on success).
// forReload: a load follows at once, so the records without overrides,
// which it would drop first, are dropped once the overrides are remembered.
unsigned int UnloadReference(KelvaronsHelper* helper, bool forReload = false);

// Every material record, then every node record, remembers its state; once
// all have collected, the node records are judged for local dependents
// (those the collect left unloaded only when they do not hold the bit); then
// the helper's local-dependency stamp moves on. The helper's PersistRef is
// read once for all of them (PersistRefHold).
void RememberOverrides(KelvaronsHelper* helper);

// Replaces a kept node's object by a placeholder (when CanLightenNode) and
// its transform controller by an EmptyController holding transform (the
// node's local transform); its material goes. During a merged save
// (IsSaveMerged) the node becomes a plain dummy instead: the host's dummy
// helper (when CanLightenNode) and a position/rotation/scale controller, set
// to transform (the node's world transform); it keeps its material.
void LightenNode(INode* node, const Matrix3& transform);
// Whether LightenNode may replace the node's object.
BOOL CanLightenNode(INode* node);

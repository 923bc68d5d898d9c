// The scene save around the host's own file write. The merged content of a
// reference that does not persist (PersistRef off) must not be written: the
// file keeps the helper and its records, and the next open merges the
// referenced file again. Before the write the merged nodes are parked under
// a hidden scene external-reference entry (whose tree the writer skips),
// nodes that local objects depend on are lightened or stood in for by
// placeholder nodes, and local children of merged nodes (and nodes of other
// references whose content the file keeps) are attached to the scene root;
// after the write everything is put back and the scene counts as unchanged.
//
// The merged save (MergeForNetworkRender on and the file in a temporary
// folder, or SaveRefsAsMerged on) writes the references' content as plain
// scene content instead: the render content is swapped in, the helper nodes
// are parked (alone: what the user linked under one is written under the
// helper node's parent, where it stands), and stand-ins of unloaded
// references (placeholder nodes, lightened nodes) are written as plain
// dummies; after the write the scene is put back and the viewport content
// swapped in again.
//
// Hazards: both run inside host notifications and never let an error escape.
// After a failed pre-save the state is Saved all the same, so the records'
// references stay weak while the host writes. Each restore step of the
// post-save runs on its own: one failing step does not keep the others from
// putting back what they hold.
#pragma once

#include "core/HostTypes.h"

class INode;
struct NotifyInfo;

// File pre-save (13): parks what must not be written; the call parameter
// carries the name of the file being saved.
void SceneSavePre(NotifyInfo* info);
// File post-save (14): puts back what the pre-save parked.
void SceneSavePost();

// On while a merged save runs, from the pre-save's decision to the end of
// the post-save: LightenNode then makes plain dummies.
BOOL IsSaveMerged();

// The node's transform controller may be replaced and the node is not in
// bone mode.
BOOL CanLightenTransform(INode* node);

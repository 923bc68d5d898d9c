// Names that follow the reference's name prefix: when the helper's node is
// renamed or UseNamePrefix is switched, every merged node, material and
// reference layer of the reference takes the new prefix (or its bare name),
// keeping the renames the user made. Also the step, shared with the unload,
// that learns the layer renames the user made.
//
// The passes run with the host's hold suspended and the operation state at
// PrefixRename, so records learn none of the renames as user edits; one undo
// record of the pass's own puts the names back when the user undoes the
// parameter change or the node rename that started it.
#pragma once

#include "core/WStr.h"

class KelvaronsHelper;

// Records, as RenamedLayer entries, the reference layers whose names differ
// from the name the prefix gives them: prefix + "_" + the merged name, or the
// merged name for an empty prefix. A name without the prefix is kept whole
// (absolute).
void CollectRenamedLayers(KelvaronsHelper* helper, const MSTR& prefix);
// The same with the helper's own prefix.
void CollectRenamedLayers(KelvaronsHelper* helper);

// How a pass treats the parent of a layer the user gave a name of its own
// (absolute): a node rename lets the layer keep the parent it has; a switch of
// UseNamePrefix puts its former parent back.
enum class AbsoluteLayerParent { Forget, Restore };

// Renames the reference's nodes, materials and layers from the names that
// oldPrefix gives them to those of newPrefix (in use when inUse). Errors pass
// on to the caller with the hold and the operation state put back.
void RunNamePrefixPass(KelvaronsHelper* helper, const MSTR& oldPrefix, const MSTR& newPrefix, bool inUse,
                       AbsoluteLayerParent absoluteParent);

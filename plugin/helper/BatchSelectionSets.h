// The selection-set side of a batch's opening (and of a scene's pre-save):
// the node records learn which named selection sets their nodes are in, and
// the stash that collects members coming back during the batch is sized
// afresh (util/SelectionSetBookkeeping.h).
#pragma once

// Every loaded RefNode record of every reference forgets its sets; then, for
// each named selection set i, in order, and each of its nodes that has a
// RefNode record: the record learns membership of set i. Then the stash is
// reset to one empty entry per set. Without the host's selection-set
// manager only the stash is reset.
void PushSelectionSetsToRefNodes();

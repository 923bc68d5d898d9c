// Selection-set bookkeeping around every batch: the batch opening sizes a
// stash with one entry per named selection set of the scene
// (ResetSelectionSetStash), the RefNode records that come back during the
// batch stash their nodes for the sets they belonged to
// (StashSelectionSetMember), and the batch closing merges the stashed nodes
// into the sets (RestoreSelectionSetMembers). The stash lives from one batch
// opening to the next.
//
// The sets are those of the host's named-selection-set manager (core
// interface (0x042A42B3, 0x01CF1CC5)); without one the stash stays empty
// and the restore does nothing.
#pragma once

class INode;

// Empties the stash and sizes it to the number of named selection sets,
// every entry empty.
void ResetSelectionSetStash();

// Stashes node for set setIndex (no test for a node already there); false,
// changing nothing, for an index the stash does not cover (it keeps the
// number of sets it was sized for).
bool StashSelectionSetMember(INode* node, int setIndex);

// For every set that has a stash entry (up to the smaller of the number of
// sets and the stash's size): the set's members become its current members
// followed by every stashed node not among them yet, in stash order. The
// selection-set sync flag is off meanwhile, so the plug-in ignores the
// host's events of these changes. Stashed nodes that have left the scene
// since are passed over. The stash stays as it is.
void RestoreSelectionSetMembers();

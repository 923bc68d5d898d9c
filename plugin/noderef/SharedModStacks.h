// Searches over the scene's dependency graph for the node records: the
// record that shares a derived object of a node's stack, every record whose
// node reaches an object, and whether anything outside the reference records
// depends on an object. Used by the modifier records' shared-stack merge and
// Advanced Reset, and by the node record's local-dependency learning.
#pragma once

#include "core/Tab.h"

class Object;
class RefNode;
class ReferenceTarget;

// Another record (with ModsModified) whose node shares object with record's
// node, or null. depth := the number of the other node's own object-space
// levels above the shared one. cameFrom is the dependent the search came up
// from, passed over.
RefNode* FindSharingRefNode(RefNode* record, ReferenceTarget* object, ReferenceTarget* cameFrom, int& depth);
// Appends the record of every node other than record's own that reaches
// object through derived objects (exclude is passed over).
void CollectDependentRefNodes(RefNode* record, ReferenceTarget* object, ReferenceTarget* exclude, Tab<RefNode*>& list);
// Whether something outside the reference records depends on object:
// a node without a node record, directly or through reference targets, or a
// record answering that its reference to object is real. Each target is
// looked at once, so graphs that share targets cost linear time.
bool HasOutsideDependents(RefNode* record, ReferenceTarget* object);
// HasOutsideDependents of any level of the object chain from top down
// through the derived objects' object references. base: the object below
// the derived objects when the answer is no (the search went down to it),
// else null.
bool ChainHasOutsideDependents(RefNode* record, Object* top, Object*& base);

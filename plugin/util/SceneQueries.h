// Queries on the host's reference graph and node hierarchy that the records,
// the helper and the handlers share: instances of a class, descendants and
// helper nodes, the node that owns an object, base objects of stacks, layers
// in the scene. They return null, false or an empty table when nothing is
// found and throw nothing of their own.
#pragma once

#include "core/ClassId.h"
#include "core/Tab.h"
#include "scene/Interface.h"

class Animatable;
class ILayer;
class INode;
class Object;
class ReferenceTarget;

// Every live animatable of the superclass (and class), in enumeration order.
Tab<Animatable*> GetClassInstances(SClass_ID superClassId);
Tab<Animatable*> GetClassInstances(SClass_ID superClassId, const Class_ID& classId);

// The node's descendants, depth first, each parent before its children, each
// node once; the node itself is not included.
INodeTab GetDescendantNodes(INode* node);
// The scene's nodes whose object reference (not looked through derived
// objects) is a reference helper, in GetDescendantNodes order.
INodeTab GetHelperNodes();
// The handles of the nodes, entry for entry (0 for null), to be taken while
// the nodes are certainly alive.
Tab<ULONG> GetNodeHandles(const INodeTab& nodes);
// Removes from nodes (walking from the last entry to the first) every entry
// whose handle, handles[i] as GetNodeHandles took it, names no node of the
// scene any more, and its handle with it. Entries are judged by handle only:
// a node deleted (and perhaps freed) since, or a new node that took its
// address, is never mistaken for a live one, and no entry is read.
void PruneDeletedNodes(INodeTab& nodes, Tab<ULONG>& handles);

// The first node among the target's dependents, looking through derived
// objects (SuperClassID 2, 12, 13) that depend on it; null when none.
INode* FindOwnerNode(ReferenceTarget* target);
// The node that uses the first look-at controller depending on target.
INode* FindLookAtNode(INode* target);
// Whether some dependent of the target is a node.
bool IsUsedByNode(ReferenceTarget* target);
// Whether the scene's layer manager references the layer.
bool IsLayerInScene(ILayer* layer);
// The object at the bottom of the node's stack of derived objects; null when
// the chain ends in null.
Object* GetBaseObject(INode* node);

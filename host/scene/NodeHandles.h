// NodeHandles: every live node by its handle, in the scene or not, so that a
// node is found by handle without a walk of the scene. Nodes enter on
// construction and leave on destruction (INode.cpp); the Interface answers
// GetINodeByHandle from it.
#pragma once

#include "core/HostTypes.h"

class INode;

namespace NodeHandles {

void Add(INode* node);
void Remove(INode* node);
// The live node with that handle, or null.
INode* Find(ULONG handle);

} // namespace NodeHandles

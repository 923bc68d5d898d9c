// What node cloning (Interface::CloneNodes) tells: the kinds of copy, and the
// call parameter of NOTIFY_POST_NODES_CLONED.
#pragma once

#include "core/Tab.h"

class INode;

// How a cloned node's object relates to the original's: NODE_COPY clones it,
// NODE_INSTANCE shares it. NODE_REFERENCE (an object over a shared one) is
// not offered by the stand-in.
enum CloneType { NODE_COPY = 0, NODE_INSTANCE = 1, NODE_REFERENCE = 2, NODE_NONE = 3 };

// NOTIFY_POST_NODES_CLONED's call parameter: the originals and their copies,
// entry by entry.
struct NodesClonedInfo {
  const Tab<INode*>* sourceNodes;
  const Tab<INode*>* clonedNodes;
  CloneType cloneType;
};

#include "Interface.h"

#include "INode.h"

#include <vector>

void Interface::DeleteNodes(INodeTab& nodes, BOOL keepChildTM, BOOL /*redraw*/, BOOL /*overrideSlaveTM*/) {
  // A deletion may delete (and free) other nodes through its handlers, so the
  // nodes are found again by handle before each one.
  std::vector<ULONG> handles;
  for (INode* node : nodes)
    if (node) handles.push_back(node->GetHandle());
  for (ULONG handle : handles)
    if (INode* node = GetINodeByHandle(handle)) DeleteNode(node, keepChildTM);
}

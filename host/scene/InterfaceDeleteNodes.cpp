#include "Interface.h"

#include "INode.h"
#include "NodeHandles.h"

#include <vector>

void Interface::DeleteNodes(INodeTab& nodes, BOOL keepChildTM, BOOL /*redraw*/, BOOL /*overrideSlaveTM*/) {
  // A deletion may delete (and free) other nodes through its handlers, so the
  // nodes are found again by handle before each one.
  std::vector<ULONG> handles;
  for (INode* node : nodes)
    if (node) handles.push_back(node->GetHandle());

  // With children kept in place, every node of the table is marked deleted
  // later until its turn; the marks come off every node that still exists
  // when the call ends, however it ends, so a node kept for undo or left by
  // a failure keeps none.
  struct Marks {
    const std::vector<ULONG>& handles;
    bool on;
    Marks(const std::vector<ULONG>& h, bool keepChildTM) : handles(h), on(keepChildTM) {
      if (on) Set(true);
    }
    ~Marks() {
      if (on) Set(false);
    }
    Marks(const Marks&) = delete;
    Marks& operator=(const Marks&) = delete;
    void Set(bool mark) const {
      for (ULONG handle : handles)
        if (INode* node = NodeHandles::Find(handle)) node->deletedLater_ = mark;
    }
  } marks(handles, keepChildTM);

  for (ULONG handle : handles)
    if (INode* node = GetINodeByHandle(handle)) {
      node->deletedLater_ = false;
      DeleteNode(node, keepChildTM);
    }
}

#include "Interface.h"

#include "INode.h"
#include "NodeHandles.h"
#include "SceneEventManager.h"

#include <vector>

void Interface::DeleteNodes(INodeTab& nodes, BOOL keepChildTM, BOOL /*redraw*/, BOOL /*overrideSlaveTM*/) {
  // A deletion may delete (and free) other nodes through its handlers, so the
  // nodes are found again by handle before each one.
  std::vector<ULONG> handles;
  for (INode* node : nodes)
    if (node) handles.push_back(node->GetHandle());

  // With children kept in place, every node of the table that goes with all
  // the nodes below it is marked until its turn; the marks come off every
  // node that still exists when the call ends, however it ends, so a node
  // kept for undo or left by a failure keeps none.
  class WholeMarks {
  public:
    WholeMarks(const std::vector<ULONG>& handles, INode* root, bool keepChildTM) : handles_(handles), on_(keepChildTM) {
      if (on_) Set(root);
    }
    ~WholeMarks() {
      if (on_) Clear();
    }
    WholeMarks(const WholeMarks&) = delete;
    WholeMarks& operator=(const WholeMarks&) = delete;

  private:
    // Every node of the table first; then, children before parents, a node
    // with a child left unmarked loses its mark. Each node is visited once,
    // from the topmost node of the table above it.
    void Set(INode* root) const {
      for (ULONG handle : handles_)
        if (INode* node = NodeHandles::Find(handle); node && node != root) node->goesWhole_ = true;
      std::vector<INode*> order;
      std::vector<INode*> pending;
      for (ULONG handle : handles_) {
        INode* top = NodeHandles::Find(handle);
        if (!top || !top->goesWhole_ || (top->parent_ && top->parent_->goesWhole_)) continue;
        pending.push_back(top);
        while (!pending.empty()) {
          INode* node = pending.back();
          pending.pop_back();
          order.push_back(node);
          node->children_.ForEach([&](INode* child) {
            if (child->goesWhole_) pending.push_back(child);
          });
        }
      }
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        bool whole = true;
        (*it)->children_.ForEach([&](INode* child) { whole = whole && child->goesWhole_; });
        (*it)->goesWhole_ = whole;
      }
    }
    void Clear() const {
      for (ULONG handle : handles_)
        if (INode* node = NodeHandles::Find(handle)) node->goesWhole_ = false;
    }

    const std::vector<ULONG>& handles_;
    bool on_;
  } const marks(handles, root_, keepChildTM);

  SceneEventManager::Get().DeletionsComing(handles.size());
  for (ULONG handle : handles)
    if (INode* node = GetINodeByHandle(handle)) {
      node->goesWhole_ = false;
      DeleteNode(node, keepChildTM);
    }
}

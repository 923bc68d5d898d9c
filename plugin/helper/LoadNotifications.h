// The notification handlers a load registers for its own duration, and the
// node tables they keep current. The host's merge and the records' re-apply
// add and delete nodes and layers while the load holds tables of them; these
// handlers keep the tables free of deleted objects and add nodes that appear
// while the records are matched. LoadReference registers and unregisters
// them; nothing else does.
#pragma once

#include "core/Tab.h"
#include "util/PointerSet.h"

class INode;
struct MergedLayer;
struct NotifyInfo;

// A table of nodes that knows its members, so that "append unless listed"
// and removals cost no scan of the table.
class LoadNodeList {
public:
  Tab<INode*>& Nodes() { return nodes_; }
  int Count() const { return nodes_.Count(); }
  INode* operator[](int i) const { return nodes_[i]; }
  bool Contains(INode* node) const { return members_.Contains(node); }
  // Appends node unless it is listed.
  void Append(INode* node);
  // Removes every occurrence of node.
  void Remove(INode* node);
  // Takes the members from nodes (after the merge filled them).
  void Assign(const Tab<INode*>& nodes);

private:
  Tab<INode*> nodes_;
  PointerSet<INode> members_;
};

// 149, parameter Tab<MergedLayer*>*: the records of the deleted layer are
// freed and removed.
void LoadLayerDeletedCallback(void* param, NotifyInfo* info);
// 68, parameter Tab<MergedLayer*>*: the last occurrence of the node leaves
// each record's nodes.
void LoadLayerNodeDeletedCallback(void* param, NotifyInfo* info);
// 68, parameter LoadNodeList*: every occurrence of the node leaves the list.
void LoadNodeDeletedCallback(void* param, NotifyInfo* info);
// 67, parameter LoadNodeList*: the node joins the list (unless listed) unless
// an object external-reference merge is running.
void LoadNodeAddedCallback(void* param, NotifyInfo* info);

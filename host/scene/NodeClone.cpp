// Interface::CloneNodes: copies of nodes with what they hold, through one
// remap for the whole operation, so that objects that reference cloned nodes
// (records, lists) find the copies.
#include "NodeClone.h"

#include "INode.h"
#include "Interface.h"
#include "notify/Notify.h"
#include "undo/Hold.h"

#include <unordered_set>

namespace {

// The nodes below node (children before grandchildren), in tree order.
void AddDescendants(INode* node, std::vector<INode*>& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    out.push_back(node->GetChildNode(i));
    AddDescendants(node->GetChildNode(i), out);
  }
}

// Every node in the scene's tree, parents before children.
std::vector<INode*> TreeOrder() {
  std::vector<INode*> all;
  AddDescendants(GetCOREInterface()->GetRootNode(), all);
  return all;
}

} // namespace

bool Interface::CloneNodes(INodeTab& nodes, const Point3& offset, bool expandHierarchies, CloneType cloneType,
                           INodeTab* resultSource, INodeTab* resultTarget) {
  if (cloneType != NODE_COPY && cloneType != NODE_INSTANCE) return false;
  std::unordered_set<INode*> wanted;
  for (INode* node : nodes) {
    if (!node || node->IsRootNode() || !node->IsInScene()) continue;
    wanted.insert(node);
    if (expandHierarchies) {
      std::vector<INode*> below;
      AddDescendants(node, below);
      wanted.insert(below.begin(), below.end());
    }
  }
  // Parents before children, so that each copy's parent copy exists.
  std::vector<INode*> sources;
  for (INode* node : TreeOrder())
    if (wanted.count(node)) sources.push_back(node);
  if (sources.empty()) return false;

  // Not undoable: the copies are new nodes that nothing recorded.
  theHold.Suspend();
  INodeTab copies;
  try {
    DefaultRemapDir remap;
    // Every copy is in the remap before anything is cloned.
    for (INode* source : sources) {
      INode* copy = CreateEmptyNode();
      copies.Append(copy);
      remap.AddEntry(source, copy);
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
      INode* source = sources[i];
      INode* copy = copies[static_cast<int>(i)];
      MSTR name(source->GetName());
      MakeNameUnique(name);
      copy->PutName(std::move(name));
      // Every property (display, render, user properties, ...); the
      // selection is the scene's and stays with the original.
      copy->props_ = source->props_;
      for (int ref = 0; ref < INode::NUM_REFS; ++ref) {
        ReferenceTarget* target = source->GetReference(ref);
        if (!target) continue;
        // The material and the layer are shared; the object is shared by an
        // instance; anything that cannot be cloned is shared too.
        const bool share = ref == INode::MTL_REF || ref == INode::LAYER_REF ||
                           (ref == INode::OBJ_REF && cloneType == NODE_INSTANCE);
        ReferenceTarget* value = share ? target : remap.CloneRef(target);
        copy->ReplaceReference(ref, value ? value : target);
      }
      if (INode* parent = source->GetParentNode(); parent && !parent->IsRootNode()) {
        auto* parentCopy = dynamic_cast<INode*>(remap.FindMapping(parent));
        INode* newParent = parentCopy ? parentCopy : parent;
        copy->RemoveFromParent();
        copy->InsertUnder(newParent, -1);
      }
    }
    // The copies' places: the originals' moved by offset (parents first, so
    // a child's world transform is set under its parent's new one).
    const TimeValue t = time_;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      Matrix3 tm = sources[i]->GetNodeTM(t);
      tm.SetTrans(tm.GetTrans() + offset);
      copies[static_cast<int>(i)]->SetNodeTM(t, tm);
    }
    // The remap runs its post-patch procedures as it goes.
  } catch (...) {
    // A clone that fails leaves no half-made copy in the scene and the hold
    // as it was; children go before their parents.
    for (int i = copies.Count() - 1; i >= 0; --i) {
      try {
        DeleteNode(copies[i]);
      } catch (...) {
        // The clone's own error is the one the caller hears of.
      }
    }
    theHold.Resume();
    throw;
  }
  theHold.Resume();

  INodeTab sourceTab;
  for (INode* source : sources) sourceTab.Append(source);
  if (resultSource) *resultSource = sourceTab;
  if (resultTarget) *resultTarget = copies;
  for (INode* copy : copies) {
    BroadcastNotification(NOTIFY_NODE_CREATED, copy);
    BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, copy);
  }
  NodesClonedInfo info{&sourceTab, &copies, cloneType};
  BroadcastNotification(NOTIFY_POST_NODES_CLONED, &info);
  return true;
}

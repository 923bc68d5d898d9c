/*
 * Keeps the list of external-reference entries, each owning a hidden root node whose children are
 * that reference's tree, and answers the INode xref methods from it. Those methods work only on
 * the scene's root node; on another node they give zero, null, an empty asset or FALSE. An entry
 * leaves either through Delete, which sends its nodes through the interface's normal deletion, or
 * through Clear, which frees them directly. Both end in FreeTree.
 */
#include "SceneXRefs.h"

#include "INode.h"
#include "Interface.h"


namespace {

// The nodes below node, children before their parents.
void PostOrder(INode* node, std::vector<INode*>& out) {
  // If node holds A and C, and A holds B, the result is B, A, C. The node passed in is not listed,
  // so callers deal with the root themselves.
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    PostOrder(child, out);
    out.push_back(child);
  }
}

} // namespace

SceneXRefs& SceneXRefs::Get() {
  // Never destroyed: the core interface empties the scene, entries
  // included, from its own static destructor.
  static auto* xrefs = new SceneXRefs;
  return *xrefs;
}

MaxSDK::AssetManagement::AssetUser SceneXRefs::File(int i) const {
  return Valid(i) ? entries_[static_cast<std::size_t>(i)].file : MaxSDK::AssetManagement::AssetUser();
}

INode* SceneXRefs::Tree(int i) const { return Valid(i) ? entries_[static_cast<std::size_t>(i)].tree : nullptr; }

DWORD SceneXRefs::Flags(int i) const { return Valid(i) ? entries_[static_cast<std::size_t>(i)].flags : 0; }

// The entry starts with a bare root named after the file; nothing is loaded here.
void SceneXRefs::Add(const MaxSDK::AssetManagement::AssetUser& file, DWORD flags) {
  auto* tree = new INode(true);
  tree->name_ = file.GetFileName();
  entries_.push_back(Entry{file, flags, tree});
}

BOOL SceneXRefs::Delete(int i) {
  if (!Valid(i)) return FALSE;
  INode* tree = entries_[static_cast<std::size_t>(i)].tree;
  // The entry goes before its nodes do, so code run by the deletions no longer finds it, and later
  // entries have already moved down by one index.
  entries_.erase(entries_.begin() + i);
  // Deepest first, so that no deletion moves children anywhere; by handle,
  // since deletion handlers may delete nodes too.
  std::vector<INode*> nodes;
  PostOrder(tree, nodes);
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  Interface* ip = GetCOREInterface();
  for (AnimHandle handle : handles) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (node && node->IsInScene()) ip->DeleteNode(node, FALSE);
  }
  // Takes whatever nodes are still under the root, and the root itself, which the loop above never
  // covers.
  FreeTree(tree);
  return TRUE;
}

void SceneXRefs::Clear() {
  // The list is emptied first, so a query made while the trees are being freed sees no entries.
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  for (const Entry& entry : entries) FreeTree(entry.tree);
}

void SceneXRefs::FreeTree(INode* tree) {
  std::vector<INode*> nodes;
  PostOrder(tree, nodes);
  // The nodes were collected beforehand because taking one out changes the child lists PostOrder
  // walks.
  for (INode* node : nodes) {
    node->TakeOutOfTree();
    Interface::FreeNode(node);
  }
  tree->DeleteAllRefsFromMe();
  tree->DeleteThis();
}

// ---- INode

int INode::GetXRefFileCount() { return this == GetCOREInterface()->GetRootNode() ? SceneXRefs::Get().Count() : 0; }

MaxSDK::AssetManagement::AssetUser INode::GetXRefFile(int i) {
  return this == GetCOREInterface()->GetRootNode() ? SceneXRefs::Get().File(i) : MaxSDK::AssetManagement::AssetUser();
}

INode* INode::GetXRefTree(int i) { return this == GetCOREInterface()->GetRootNode() ? SceneXRefs::Get().Tree(i) : nullptr; }

DWORD INode::GetXRefFlags(int i) { return this == GetCOREInterface()->GetRootNode() ? SceneXRefs::Get().Flags(i) : 0; }

BOOL INode::AddNewXRefFile(const MaxSDK::AssetManagement::AssetUser& file, BOOL loadNow, BOOL hideInManagerUI) {
  if (this != GetCOREInterface()->GetRootNode() || file.GetId() == MaxSDK::AssetManagement::kInvalidId || loadNow)
    return FALSE;
  SceneXRefs::Get().Add(file, hideInManagerUI ? XREF_HIDDEN : 0);
  return TRUE;
}

BOOL INode::DeleteXRefFile(int i) {
  return this == GetCOREInterface()->GetRootNode() ? SceneXRefs::Get().Delete(i) : FALSE;
}

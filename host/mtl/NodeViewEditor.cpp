/*
 * Implements the node-view editor as three levels of published interfaces: the editor owns views,
 * a view owns nodes, and each level turns function ids into calls on its C++ methods. A view keeps
 * two vectors in step, nodes_ and targets_, and the index shared by them is also the reference
 * number. A node stores no target itself but asks its view for the one at its own index.
 * References are therefore made after the vectors grow and released before they shrink, with undo
 * recording suspended meanwhile.
 */
#include "NodeViewEditor.h"

#include "refs/ReferenceTarget.h"
#include "scene/SceneReplaced.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

FPParamDef Arg(const MCHAR* name, ParamType2 type) { return FPParamDef::Positional(name, type); }

// Built on first use and shared by every node; the heap object is never freed, so it stays usable
// during shutdown.
FPInterfaceDesc& NodeDesc() {
  static FPInterfaceDesc* const desc = [] {
    auto* d = new FPInterfaceDesc(NODEVIEWNODE_INTERFACE, L"NodeViewNode", 0, nullptr, FP_MIXIN);
    d->AppendFunction(FPFunctionDef::Make(NodeViewNode::kGetPosition, L"GetPosition", TYPE_POINT3));
    d->AppendFunction(
        FPFunctionDef::Make(NodeViewNode::kSetPosition, L"SetPosition", TYPE_VOID, {Arg(L"position", TYPE_POINT3)}));
    d->AppendFunction(
        FPFunctionDef::Make(NodeViewNode::kSetSelected, L"SetSelected", TYPE_VOID, {Arg(L"selected", TYPE_BOOL)}));
    d->AppendFunction(FPFunctionDef::Make(NodeViewNode::kGetReference, L"GetReference", TYPE_REFTARG));
    return d;
  }();
  return *desc;
}

FPInterfaceDesc& ViewDesc() {
  static FPInterfaceDesc* const desc = [] {
    auto* d = new FPInterfaceDesc(NODEVIEW_INTERFACE, L"NodeView", 0, nullptr, FP_MIXIN);
    d->AppendFunction(FPFunctionDef::Make(NodeView::kGetNumNodes, L"GetNumNodes", TYPE_INT));
    d->AppendFunction(FPFunctionDef::Make(NodeView::kGetNode, L"GetNode", TYPE_INTERFACE, {Arg(L"index", TYPE_INT)}));
    d->AppendFunction(
        FPFunctionDef::Make(NodeView::kGetNodeByRef, L"GetNodeByRef", TYPE_INTERFACE, {Arg(L"target", TYPE_REFTARG)}));
    d->AppendFunction(FPFunctionDef::Make(NodeView::kCreateNode, L"CreateNode", TYPE_INTERFACE,
                                          {Arg(L"target", TYPE_REFTARG), Arg(L"position", TYPE_POINT3)}));
    d->AppendFunction(FPFunctionDef::Make(NodeView::kDeleteSelection, L"DeleteSelection", TYPE_VOID));
    d->AppendFunction(FPFunctionDef::Make(NodeView::kSelectNone, L"SelectNone", TYPE_VOID));
    return d;
  }();
  return *desc;
}

// A missing point counts as the origin, while an index past the passed parameters makes at()
// throw.
Point3 PointArg(FPParams* p, int i) {
  const Point3* point = p->params.at(i).p;
  return point ? *point : Point3(0.0f, 0.0f, 0.0f);
}

// Creates the editor at load time, so its interface exists and its scene callback is registered
// before anyone asks for it.
[[maybe_unused]] const bool kInstalled = [] {
  NodeViewEditor::GetInstance();
  return true;
}();

} // namespace

// --- NodeViewNode

NodeViewNode::NodeViewNode(NodeView* view, const Point3& position) : view_(view) { SetPosition(position); }

FPInterfaceDesc* NodeViewNode::GetDesc() { return &NodeDesc(); }

// Looked up by position each time, so it stays right after DeleteSelection moves nodes to lower
// indexes. A node the view does not find gives index -1, for which GetReference answers null.
ReferenceTarget* NodeViewNode::GetTarget() const { return view_->GetReference(view_->IndexOf(this)); }

FPStatus NodeViewNode::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kGetPosition:
    result.LoadPoint3(GetPosition());
    return FPS_OK;
  case kSetPosition:
    SetPosition(PointArg(p, 0));
    return FPS_OK;
  case kSetSelected:
    SetSelected(p->params.at(0).i != 0);
    return FPS_OK;
  case kGetReference:
    result.LoadRefTarg(GetTarget());
    return FPS_OK;
  // Ids have gaps (4 and 6 are unused here), so an unlisted one is reported to the caller and
  // result is left untouched.
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}

// --- NodeView

NodeView::~NodeView() { Clear(); }

FPInterfaceDesc* NodeView::GetDesc() { return &ViewDesc(); }

NodeViewNode* NodeView::GetNode(int i) const {
  return i >= 0 && i < GetNumNodes() ? nodes_[static_cast<std::size_t>(i)].get() : nullptr;
}

NodeViewNode* NodeView::GetNodeByRef(ReferenceTarget* target) const {
  // Nodes whose target was deleted hold null in targets_, so a null search would otherwise match
  // one of them.
  if (!target) return nullptr;
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (targets_[i] == target) return nodes_[i].get();
  return nullptr;
}

NodeViewNode* NodeView::CreateNode(ReferenceTarget* target, const Point3& position) {
  if (!target) return nullptr;
  nodes_.push_back(std::unique_ptr<NodeViewNode>(new NodeViewNode(this, position)));
  // The slot has to exist, still empty, before the reference is made: NumRefs and SetReference
  // both go by the size of nodes_, and SetReference ignores an index beyond it.
  targets_.push_back(nullptr);
  theHold.Suspend();
  const RefResult linked = ReplaceReference(GetNumNodes() - 1, target);
  theHold.Resume();
  // A refused reference takes back both entries, leaving the vectors equally long and the view as
  // it was.
  if (linked != REF_SUCCEED) {
    nodes_.pop_back();
    targets_.pop_back();
    return nullptr;
  }
  return nodes_.back().get();
}

void NodeView::DeleteSelection() {
  // Slots are released before the table shrinks, so every release finds the
  // slot it empties.
  theHold.Suspend();
  for (int i = 0; i < GetNumNodes(); ++i)
    if (nodes_[static_cast<std::size_t>(i)]->IsSelected()) ReplaceReference(i, nullptr);
  theHold.Resume();
  // Closes the gaps in order. With A, B, C and B selected, A stays at 0, C moves to 1 and kept
  // ends at 2. Both vectors move together so that each node keeps its target.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i]->IsSelected()) continue;
    // Where nothing was removed yet, kept equals i and the pointer is moved onto itself, which
    // unique_ptr survives with its node intact. Otherwise a removed node still held at kept is
    // destroyed here, its reference already released.
    nodes_[kept] = std::move(nodes_[i]);
    targets_[kept] = targets_[i];
    ++kept;
  }
  nodes_.resize(kept);
  targets_.resize(kept);
}

void NodeView::SelectNone() {
  for (auto& node : nodes_) node->SetSelected(false);
}

// Goes through the selection so that emptying a view releases references in the same order as
// DeleteSelection does. The destructor and the scene-replaced callback both rely on it.
void NodeView::Clear() {
  for (auto& node : nodes_) node->SetSelected(true);
  DeleteSelection();
}

RefTargetHandle NodeView::GetReference(int i) {
  return i >= 0 && i < GetNumNodes() ? targets_[static_cast<std::size_t>(i)] : nullptr;
}

// Only stores the pointer. A null leaves the node in place showing nothing, which is how a node
// outlives its target.
void NodeView::SetReference(int i, RefTargetHandle target) {
  if (i >= 0 && i < GetNumNodes()) targets_[static_cast<std::size_t>(i)] = target;
}

// A linear search by address, so GetTarget costs time in proportion to the number of nodes in the
// view.
int NodeView::IndexOf(const NodeViewNode* node) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].get() == node) return static_cast<int>(i);
  return -1;
}

FPStatus NodeView::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kGetNumNodes:
    result.LoadInt(GetNumNodes());
    return FPS_OK;
  case kGetNode:
    result.LoadInterface(GetNode(p->params.at(0).i));
    return FPS_OK;
  case kGetNodeByRef:
    result.LoadInterface(GetNodeByRef(p->params.at(0).r));
    return FPS_OK;
  case kCreateNode:
    result.LoadInterface(CreateNode(p->params.at(0).r, PointArg(p, 1)));
    return FPS_OK;
  case kDeleteSelection:
    DeleteSelection();
    return FPS_OK;
  case kSelectNone:
    SelectNone();
    return FPS_OK;
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}

// --- NodeViewEditor

NodeViewEditor::NodeViewEditor()
    : FPStaticInterface(NODEVIEWEDITOR_INTERFACE, L"NodeViewEditor", 0, nullptr, FP_CORE) {
  AppendFunction(FPFunctionDef::Make(kGetNumViews, L"GetNumViews", TYPE_INT));
  AppendFunction(FPFunctionDef::Make(kGetView, L"GetView", TYPE_INTERFACE, {Arg(L"index", TYPE_INT)}));
}

NodeViewEditor* NodeViewEditor::GetInstance() {
  // Kept for the whole process and never freed, so no view outlives the
  // reference system at exit.
  static NodeViewEditor* const editor = [] {
    // Registered before the editor is constructed, so the callback captures nothing and fetches
    // the instance when it runs. It empties the views but keeps them, so pointers to views stay
    // good across a scene change.
    OnSceneReplaced([] {
      NodeViewEditor* e = NodeViewEditor::GetInstance();
      for (int i = 0; i < e->GetNumViews(); ++i) e->GetView(i)->Clear();
    });
    return new NodeViewEditor();
  }();
  return editor;
}

NodeView* NodeViewEditor::GetView(int i) const {
  return i >= 0 && i < GetNumViews() ? views_[static_cast<std::size_t>(i)].get() : nullptr;
}

// Views are held by pointer, so one handed out earlier stays good when the vector grows.
NodeView* NodeViewEditor::CreateView() {
  views_.push_back(std::make_unique<NodeView>());
  return views_.back().get();
}

void NodeViewEditor::DeleteView(int i) {
  if (i < 0 || i >= GetNumViews()) return;
  // Erasing destroys the view, whose destructor clears its nodes. Of views 0, 1 and 2, deleting 1
  // leaves the old 2 at index 1; its address does not change.
  views_.erase(views_.begin() + i);
}

FPStatus NodeViewEditor::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kGetNumViews:
    result.LoadInt(GetNumViews());
    return FPS_OK;
  case kGetView:
    result.LoadInterface(GetView(p->params.at(0).i));
    return FPS_OK;
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}

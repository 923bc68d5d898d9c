// The node-view material editor: a core interface (NODEVIEWEDITOR_INTERFACE)
// holding views, each a canvas of nodes placed at (x, y) positions, every
// node showing one material, map or controller. Plug-ins reach it only
// through its published functions, by id; tests and scripts build views
// through the C++ side below.
//
// A view references the targets its nodes show (a real dependency: what a
// view shows stays alive) and follows their replacement; a node whose
// target is deleted stays and shows nothing. Positions travel as point3
// values whose z is 0. Views keep their nodes across a batch of scene
// changes; when the scene is replaced (reset, new scene, scene open) every
// view is emptied. Nothing here is undoable.
//
// Published functions, zero-based indexes:
//   editor  3 GetNumViews() -> int            6 GetView(int) -> view or null
//   view    2 GetNumNodes() -> int            3 GetNode(int) -> node or null
//           4 GetNodeByRef(reftarg) -> node or null (the first showing it)
//           5 CreateNode(reftarg, point3) -> a new node there (null target: null)
//           6 DeleteSelection()               7 SelectNone()
//   node    2 GetPosition() -> point3         3 SetPosition(point3)
//           5 SetSelected(bool)               7 GetReference() -> reftarg or null
#pragma once

#include "core/Point3.h"
#include "refs/ReferenceMaker.h"
#include "script/FPInterface.h"

#include <memory>
#include <vector>

constexpr Interface_ID NODEVIEWEDITOR_INTERFACE{0x36A243EE, 0x39B331D6};
constexpr Interface_ID NODEVIEW_INTERFACE{0x02E3728C, 0x76591A85};
constexpr Interface_ID NODEVIEWNODE_INTERFACE{0x48535660, 0x00000001};

class NodeView;

// One node of a view. Owned by its view; a pointer to it is good until the
// view deletes it (DeleteSelection, the view closing, the scene replaced).
class NodeViewNode : public FPMixinInterface {
public:
  enum FunctionId : FunctionID { kGetPosition = 2, kSetPosition = 3, kSetSelected = 5, kGetReference = 7 };

  FPInterfaceDesc* GetDesc() override;

  ReferenceTarget* GetTarget() const;
  Point3 GetPosition() const { return position_; }
  void SetPosition(const Point3& p) { position_ = Point3(p.x, p.y, 0.0f); }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool on) { selected_ = on; }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  friend class NodeView;
  NodeViewNode(NodeView* view, const Point3& position);

  NodeView* view_;
  Point3 position_;
  bool selected_ = false;
};

class NodeView : public ReferenceMaker, public FPMixinInterface {
public:
  enum FunctionId : FunctionID {
    kGetNumNodes = 2,
    kGetNode = 3,
    kGetNodeByRef = 4,
    kCreateNode = 5,
    kDeleteSelection = 6,
    kSelectNone = 7,
  };

  NodeView() = default;
  // Releases the targets of its nodes.
  ~NodeView() override;

  FPInterfaceDesc* GetDesc() override;

  int GetNumNodes() const { return static_cast<int>(nodes_.size()); }
  // Null out of range.
  NodeViewNode* GetNode(int i) const;
  // The first node showing target; null when none (or target is null).
  NodeViewNode* GetNodeByRef(ReferenceTarget* target) const;
  // A new last node showing target at position (not selected); null, making
  // nothing, for a null target.
  NodeViewNode* CreateNode(ReferenceTarget* target, const Point3& position);
  // Deletes the selected nodes; the others keep their order.
  void DeleteSelection();
  void SelectNone();
  // Deletes every node.
  void Clear();

  // One reference per node, in node order: the target the node shows.
  int NumRefs() override { return GetNumNodes(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  friend class NodeViewNode;
  int IndexOf(const NodeViewNode* node) const;

  std::vector<std::unique_ptr<NodeViewNode>> nodes_;
  std::vector<RefTargetHandle> targets_;
};

class NodeViewEditor : public FPStaticInterface {
public:
  enum FunctionId : FunctionID { kGetNumViews = 3, kGetView = 6 };

  // The process's editor (the object GetCOREInterface(NODEVIEWEDITOR_INTERFACE)
  // answers); it starts without views.
  static NodeViewEditor* GetInstance();

  int GetNumViews() const { return static_cast<int>(views_.size()); }
  // Null out of range.
  NodeView* GetView(int i) const;
  // A new last view, empty.
  NodeView* CreateView();
  // Closes view i with its nodes; later views move up one place. Nothing for
  // an index out of range.
  void DeleteView(int i);

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  NodeViewEditor();

  std::vector<std::unique_ptr<NodeView>> views_;
};

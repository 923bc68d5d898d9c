// INode: one node of the scene tree. A node has a name, a parent (the scene
// root at the top) and ordered children, and holds three references: its
// transform controller, its object and its material. Its world transform is
// the controller's local transform times the parent's world transform.
//
// Nodes belong to the scene, not to whoever references them: a node lives
// until it is deleted through the scene (Interface::DeleteNode, INode::Delete,
// a scene reset), never because its last reference went. Nodes are made by
// the scene only (Interface::CreateObjectNode, Interface::CreateEmptyNode).
#pragma once

#include "core/Matrix3.h"
#include "refs/ReferenceTarget.h"

#include <vector>

class Object;
class Control;
class Interface;

constexpr Class_ID NODE_CLASS_ID{0x48535404, 0x00000001};

class INode : public ReferenceTarget {
public:
  // Reference slots.
  static constexpr int TM_REF = 0;
  static constexpr int OBJ_REF = 1;
  static constexpr int MTL_REF = 2;
  static constexpr int NUM_REFS = 3;

  ~INode() override;

  Class_ID ClassID() override { return NODE_CLASS_ID; }
  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  const MCHAR* GetName() const { return name_.data(); }
  // Renames the node; dependents get REFMSG_NODE_NAMECHANGE and the host
  // broadcasts NOTIFY_NODE_RENAMED with a NameChange record.
  void SetName(const MCHAR* s);

  // A number that names this node for the whole process; never reused.
  ULONG GetHandle() const { return handle_; }
  BOOL IsRootNode() const { return isRoot_; }
  // Whether the node is part of the scene (false once deleted, while an undo
  // record keeps it for a possible undo).
  bool IsInScene() const { return inScene_; }

  // The parent (the scene root for a top-level node, null for the root).
  INode* GetParentNode() { return parent_; }
  int NumberOfChildren() const { return static_cast<int>(children_.size()); }
  // Child i, or null for an index out of range.
  INode* GetChildNode(int i);
  // Makes child the last child of this node. With keepTM the child keeps
  // its world transform: its controller is asked to deal with the new
  // parent (Control::ChangeParents), or else is given the matching local
  // transform. Without it the child keeps its local transform. Attaching a
  // node under itself or one of its descendants, or a deleted node, does
  // nothing. The host broadcasts NOTIFY_NODE_LINKED with the child.
  void AttachChild(INode* child, int keepTM = 1);
  // Moves the node to the top level, under the scene root (as AttachChild).
  void Detach(TimeValue t, int keepTM = 1);

  // The object, or null.
  Object* GetObjectRef();
  // Points the object reference at obj (undoable through the hold).
  void SetObjectRef(Object* obj);
  // The transform controller, or null.
  Control* GetTMController();
  // Points the transform reference at c (undoable); FALSE for null.
  BOOL SetTMController(Control* c);

  // The world transform at t: the controller's value (CTRL_RELATIVE) given
  // the parent's world transform, the parent's alone when the node has no
  // controller. The root's is the identity. valid, when given, is narrowed to
  // the interval over which the transform holds.
  Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
  // Sets the world transform at t: the controller gets the local transform
  // (tm times the inverse of the parent's world transform, CTRL_ABSOLUTE).
  void SetNodeTM(TimeValue t, const Matrix3& tm);

  // Deletes the node from the scene (Interface::DeleteNode). Answers FALSE
  // for the root node.
  int Delete(TimeValue t, int keepChildPosition);

  int NumRefs() override { return NUM_REFS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Sub-animatables: 0 the transform controller, 1 the object.
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  BOOL CanAutoDelete() override { return FALSE; }

  // The node's own values (its name) in chunks; the tree and references are
  // saved by the scene writer.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  friend class Interface;
  friend class NodeDeleteRestore;
  friend class NodeLinkRestore;

  explicit INode(bool isRoot);
  // Unlinks this node from its parent's children (the parent stays set).
  void RemoveFromParent();
  // Links this node as a child of parent at position at (-1: last).
  void InsertUnder(INode* parent, int at);
  bool IsAncestorOf(INode* node);
  // Places child under this node keeping its world transform at t.
  void Reparent(INode* child, TimeValue t, int keepTM);

  MSTR name_;
  ULONG handle_;
  bool isRoot_;
  bool inScene_ = true;
  bool deleting_ = false; // inside Interface::DeleteNode
  INode* parent_ = nullptr;
  std::vector<INode*> children_;
  ReferenceTarget* refs_[NUM_REFS] = {};
};

// The call parameter of NOTIFY_NODE_RENAMED.
struct NameChange {
  const MCHAR* oldname;
  const MCHAR* newname;
  INode* node;
};

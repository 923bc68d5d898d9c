// INode: one node of the scene tree. A node has a name, a parent (the scene
// root at the top) and ordered children, and holds references to its
// transform controller, its object (or, on top of it, its world-space derived
// object), its material and the float controllers of its visibility, image
// motion-blur multiplier and motion-blur on/off switch. Its world transform
// is the controller's local transform times the parent's world transform.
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
class IDerivedObject;
class Mtl;

constexpr Class_ID NODE_CLASS_ID{0x48535404, 0x00000001};

class INode : public ReferenceTarget {
public:
  // Reference slots.
  static constexpr int TM_REF = 0;
  static constexpr int OBJ_REF = 1;
  static constexpr int MTL_REF = 2;
  static constexpr int VIS_REF = 3;
  static constexpr int IMBM_REF = 4; // image motion-blur multiplier
  static constexpr int MBO_REF = 5;  // object motion-blur on/off
  static constexpr int NUM_REFS = 6;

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

  // The object-space object (the base object or the top object-space
  // derived object), below the world-space derived object if there is one;
  // null when none.
  Object* GetObjectRef();
  // What the object slot holds: the world-space derived object when the
  // node has one, else the same as GetObjectRef.
  Object* GetObjOrWSMRef();
  // Makes obj the object-space object (under the world-space derived object
  // when there is one); undoable through the hold. The node's dependents are
  // told REFMSG_SUBANIM_STRUCTURE_CHANGED.
  void SetObjectRef(Object* obj);
  // The node's world-space derived object, or null.
  IDerivedObject* GetWSMDerivedObject();
  // The world-space derived object, made (over the node's object) when the
  // node has none yet.
  IDerivedObject* CreateWSMDerivedObject();

  // The node's material (reference MTL_REF), or null. SetMtl is undoable and
  // tells the node's dependents REFMSG_NODE_MATERIAL_CHANGED (again on undo
  // and redo). Defined with the materials in host/mtl.
  Mtl* GetMtl();
  void SetMtl(Mtl* matl);

  // The float controllers of the node's visibility, image motion-blur
  // multiplier and object motion-blur on/off switch; null until one is
  // assigned. The setters are undoable and answer FALSE for a controller
  // that is not a float controller (null removes the controller).
  Control* GetVisController();
  BOOL SetVisController(Control* c);
  Control* GetImageBlurMultController();
  BOOL SetImageBlurMultController(Control* c);
  Control* GetMotBlurOnOffController();
  BOOL SetMotBlurOnOffController(Control* c);

  // Whether the node is in the scene's selection (Interface::SelectNode).
  int Selected() const { return selected_ ? 1 : 0; }
  // The transform controller, or null.
  Control* GetTMController();
  // Points the transform reference at c (undoable); FALSE for null. The
  // node's dependents are told REFMSG_CONTROLREF_CHANGE.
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
  // Sub-animatables: 0 "Visibility", 1 "Space Warps" (the world-space
  // derived object), 2 "Transform", 3 "Object" (GetObjectRef), 4 "Material",
  // 5 "Image Motion Blur Multiplier", 6 "Object Motion Blur On/Off"; each may
  // be null.
  static constexpr int NUM_SUBS = 7;
  int NumSubs() override { return NUM_SUBS; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  // Controllers may be assigned to the visibility, transform and motion-blur
  // sub-animatables (through the setters above); the float ones may be
  // deleted again while assigned.
  BOOL CanAssignController(int subAnim) override;
  BOOL AssignController(Animatable* control, int subAnim) override;
  BOOL CanDeleteSubAnim(int i) override;
  void DeleteSubAnim(int i) override;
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
  BOOL SetFloatController(int ref, Control* c);

  MSTR name_;
  ULONG handle_;
  bool isRoot_;
  bool inScene_ = true;
  bool deleting_ = false; // inside Interface::DeleteNode
  bool selected_ = false;  // kept by the Interface's selection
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

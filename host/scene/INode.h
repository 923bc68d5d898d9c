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

#include "NodeInterfaces.h"
#include "NodeProperties.h"
#include "SlotList.h"
#include "anim/ScaleValue.h"
#include "core/Matrix3.h"
#include "refs/ReferenceTarget.h"

#include <functional>
#include <string_view>
#include <vector>

class Object;
class Control;
class Interface;
class IDerivedObject;
class Mtl;
class ILayer;
namespace MaxSDK::AssetManagement {
class AssetUser;
}

// GetXRefFlags: the entry is hidden from the host's external-reference list.
constexpr DWORD XREF_HIDDEN = 0x00000001;

// Transform lock kinds and axes (INode::GetTransformLock).
constexpr int INODE_LOCKPOS = 0;
constexpr int INODE_LOCKROT = 1;
constexpr int INODE_LOCKSCL = 2;
constexpr int INODE_LOCK_X = 0;
constexpr int INODE_LOCK_Y = 1;
constexpr int INODE_LOCK_Z = 2;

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
  static constexpr int LAYER_REF = 6; // the layer the node is on (ILayer::AddToLayer sets it)
  static constexpr int NUM_REFS = 7;

  ~INode() override;

  Class_ID ClassID() override { return NODE_CLASS_ID; }
  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  const MCHAR* GetName() const { return name_.data(); }
  // Renames the node (undoable); dependents get REFMSG_NODE_NAMECHANGE and
  // the host broadcasts NOTIFY_NODE_RENAMED with a NameChange record.
  void SetName(const MCHAR* s);

  // A number that names this node for the whole process; never reused.
  ULONG GetHandle() const { return handle_; }
  BOOL IsRootNode() const { return isRoot_; }
  // Whether the node is part of the scene (false once deleted, while an undo
  // record keeps it for a possible undo).
  bool IsInScene() const { return inScene_; }

  // The parent (the scene root for a top-level node, null for the root).
  INode* GetParentNode() { return parent_; }
  int NumberOfChildren() const { return children_.Count(); }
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
  int Selected() const { return selectionSlot_ >= 0 ? 1 : 0; }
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

  // ---- Properties. Every setter below is undoable while the hold is on and
  // does nothing when the value does not change; what it tells is said per
  // family. Undo and redo tell the dependents the same reference message
  // again but broadcast nothing. All values are saved with the node.

  // The layer the node is on (reference LAYER_REF), or null. Nodes go on a
  // layer through ILayer::AddToLayer; new nodes are put on the current layer.
  ILayer* GetLayer();

  // Wire colour, 0x00BBGGRR. Tells REFMSG_NODE_WIRECOLOR_CHANGED.
  DWORD GetWireColor() const { return props_.wireColor; }
  void SetWireColor(DWORD color);

  // Hidden and frozen. Tell REFMSG_NODE_DISPLAY_PROP_CHANGED with part id
  // PART_DISP_HIDE or PART_DISP_FREEZE.
  int IsHidden() const { return props_.hidden ? 1 : 0; }
  void Hide(BOOL onOff);
  int IsFrozen() const { return props_.frozen ? 1 : 0; }
  void Freeze(BOOL onOff);

  // Display settings. Tell REFMSG_NODE_DISPLAY_PROP_CHANGED (part id 0) and
  // broadcast NOTIFY_NODE_DISPLAY_PROPS_CHANGED with a table of the node.
  int GetBoxMode() const { return DisplayBit(NODE_DISP_BOX_MODE); }
  void BoxMode(int onOff) { SetDisplayBit(NODE_DISP_BOX_MODE, onOff); }
  int GetAllEdges() const { return DisplayBit(NODE_DISP_ALL_EDGES); }
  void AllEdges(int onOff) { SetDisplayBit(NODE_DISP_ALL_EDGES, onOff); }
  int GetVertTicks() const { return DisplayBit(NODE_DISP_VERT_TICKS); }
  void VertTicks(int onOff) { SetDisplayBit(NODE_DISP_VERT_TICKS, onOff); }
  int GetBackCull() const { return DisplayBit(NODE_DISP_BACK_CULL); }
  void BackCull(int onOff) { SetDisplayBit(NODE_DISP_BACK_CULL, onOff); }
  int GetTrajectoryON() const { return DisplayBit(NODE_DISP_TRAJECTORY); }
  void SetTrajectoryON(int onOff) { SetDisplayBit(NODE_DISP_TRAJECTORY, onOff); }
  // See-through display.
  int HasXRayMtl() const { return DisplayBit(NODE_DISP_SEE_THROUGH); }
  void XRayMtl(int onOff) { SetDisplayBit(NODE_DISP_SEE_THROUGH, onOff); }
  int GetIgnoreExtents() const { return DisplayBit(NODE_DISP_IGNORE_EXTENTS); }
  void SetIgnoreExtents(int onOff) { SetDisplayBit(NODE_DISP_IGNORE_EXTENTS, onOff); }
  // Frozen nodes drawn in gray (on by default) rather than in their colours.
  int ShowFrozenInGray() const { return DisplayBit(NODE_DISP_FROZEN_IN_GRAY); }
  void SetShowFrozenInGray(int onOff) { SetDisplayBit(NODE_DISP_FROZEN_IN_GRAY, onOff); }
  // Vertex colours shown, and shaded.
  int GetCVertMode() const { return DisplayBit(NODE_DISP_VERTEX_COLORS); }
  void SetCVertMode(int onOff) { SetDisplayBit(NODE_DISP_VERTEX_COLORS, onOff); }
  int GetShadeCVerts() const { return DisplayBit(NODE_DISP_SHADE_VERTEX_COLORS); }
  void SetShadeCVerts(int onOff) { SetDisplayBit(NODE_DISP_SHADE_VERTEX_COLORS, onOff); }
  // What vertex colours show (0 colour, 1 illumination, 2 alpha, 3 a map
  // channel) and which map channel; each a byte (the low 8 bits are kept).
  int GetVertexColorType() const { return props_.vertexColorType; }
  void SetVertexColorType(int type);
  int GetVertexColorMapChannel() const { return props_.vertexColorMapChannel; }
  void SetVertexColorMapChannel(int channel);

  // Render settings. Tell REFMSG_NODE_RENDERING_PROP_CHANGED and broadcast
  // NOTIFY_NODE_RENDER_PROPS_CHANGED with a table of the node.
  int Renderable() const { return RenderBit(NODE_REND_RENDERABLE); }
  void SetRenderable(BOOL onOff) { SetRenderBit(NODE_REND_RENDERABLE, onOff); }
  int CastShadows() const { return RenderBit(NODE_REND_CAST_SHADOWS); }
  void SetCastShadows(BOOL onOff) { SetRenderBit(NODE_REND_CAST_SHADOWS, onOff); }
  int RcvShadows() const { return RenderBit(NODE_REND_RCV_SHADOWS); }
  void SetRcvShadows(BOOL onOff) { SetRenderBit(NODE_REND_RCV_SHADOWS, onOff); }
  // Visible to the camera, and to reflections and refractions.
  int GetPrimaryVisibility() const { return RenderBit(NODE_REND_PRIMARY_VIS); }
  void SetPrimaryVisibility(BOOL onOff) { SetRenderBit(NODE_REND_PRIMARY_VIS, onOff); }
  int GetSecondaryVisibility() const { return RenderBit(NODE_REND_SECONDARY_VIS); }
  void SetSecondaryVisibility(BOOL onOff) { SetRenderBit(NODE_REND_SECONDARY_VIS, onOff); }
  int ApplyAtmospherics() const { return RenderBit(NODE_REND_ATMOSPHERICS); }
  void SetApplyAtmospherics(BOOL onOff) { SetRenderBit(NODE_REND_ATMOSPHERICS, onOff); }
  int GetRenderOccluded() const { return RenderBit(NODE_REND_OCCLUDED); }
  void SetRenderOccluded(BOOL onOff) { SetRenderBit(NODE_REND_OCCLUDED, onOff); }
  int GetInheritVisibility() const { return RenderBit(NODE_REND_INHERIT_VIS); }
  void SetInheritVisibility(BOOL onOff) { SetRenderBit(NODE_REND_INHERIT_VIS, onOff); }
  // The motion-blur kind: 0 none, 1 object, 2 image.
  int MotBlur() const { return props_.motionBlur; }
  void SetMotBlur(int kind);
  // The G-buffer object channel.
  int GetGBufID() const { return props_.gBufferChannel; }
  void SetGBufID(int id);
  // The animatable render values at t: visibility (1 = fully visible), image
  // motion-blur multiplier and motion blur on/off. While the matching
  // controller (GetVisController, ...) is assigned they are its value, and a
  // set goes to the controller (which tells its own change); otherwise the
  // node keeps one value for all times.
  float GetVisibility(TimeValue t);
  void SetVisibility(TimeValue t, float vis);
  float GetImageBlurMultiplier(TimeValue t);
  void SetImageBlurMultiplier(TimeValue t, float m);
  BOOL GetMotBlurOnOff(TimeValue t);
  void SetMotBlurOnOff(TimeValue t, BOOL onOff);

  // Bone settings. Broadcast NOTIFY_NODE_BONE_PROPS_CHANGED with a table of
  // the node; no reference message.
  BOOL GetBoneNodeOnOff() const { return (props_.bone & NODE_BONE_ON) != 0; }
  void SetBoneNodeOnOff(BOOL onOff, TimeValue t);
  BOOL GetBoneAutoAlign() const { return (props_.bone & NODE_BONE_AUTO_ALIGN) != 0; }
  void SetBoneAutoAlign(BOOL onOff) { SetBoneBit(NODE_BONE_AUTO_ALIGN, onOff); }
  BOOL GetBoneFreezeLen() const { return (props_.bone & NODE_BONE_FREEZE_LEN) != 0; }
  void SetBoneFreezeLen(BOOL onOff) { SetBoneBit(NODE_BONE_FREEZE_LEN, onOff); }
  BOOL GetBoneAxisFlip() const { return (props_.bone & NODE_BONE_AXIS_FLIP) != 0; }
  void SetBoneAxisFlip(BOOL onOff) { SetBoneBit(NODE_BONE_AXIS_FLIP, onOff); }
  // How the bone stretches (0 scale, 1 squash, 2 none) and its axis (0 x,
  // 1 y, 2 z); each a byte.
  int GetBoneScaleType() const { return props_.boneScaleType; }
  void SetBoneScaleType(int type);
  int GetBoneAxis() const { return props_.boneAxis; }
  void SetBoneAxis(int axis);

  // User-defined properties: one text of "key = value" lines. Each setter
  // broadcasts NOTIFY_NODE_USER_PROPS_CHANGED with a table of the node; no
  // reference message.
  void GetUserPropBuffer(MSTR& buf) const { buf = props_.userProps; }
  void SetUserPropBuffer(const MSTR& buf);
  // The value of key (case ignored, blanks around key and value trimmed);
  // FALSE when no line has that key.
  BOOL GetUserPropString(const MSTR& key, MSTR& value) const;
  // Replaces the value of key's line, or adds a line "key = value".
  void SetUserPropString(const MSTR& key, const MSTR& value);
  BOOL UserPropExists(const MSTR& key) const;

  // Transform locks: type INODE_LOCKPOS/ROT/SCL, axis INODE_LOCK_X/Y/Z (out of
  // range reads FALSE, sets nothing). Nothing is told. The read is inline,
  // as the other property reads: a record's collect reads all nine.
  BOOL GetTransformLock(int type, int axis) const {
    if (type < 0 || type > 2 || axis < 0 || axis > 2) return FALSE;
    return (props_.tmLocks >> (3 * type + axis)) & 1 ? TRUE : FALSE;
  }
  void SetTransformLock(int type, int axis, BOOL onOff);

  // The object offset: the object's place relative to the node's pivot.
  // Tells REFMSG_CHANGE (PART_TM).
  Point3 GetObjOffsetPos() const { return props_.offsetPos; }
  void SetObjOffsetPos(const Point3& p);
  Quat GetObjOffsetRot() const { return props_.offsetRot; }
  void SetObjOffsetRot(const Quat& q);
  ScaleValue GetObjOffsetScale() const { return props_.offsetScale; }
  void SetObjOffsetScale(const ScaleValue& sv);

  // Group flags: a group head (the node standing for a group), a group member,
  // and the open forms of each. Each change is a group-changed node event
  // (ISceneEventManager); no reference message, no notification.
  BOOL IsGroupHead() const { return (props_.group & NODE_GROUP_HEAD) != 0; }
  BOOL IsGroupMember() const { return (props_.group & NODE_GROUP_MEMBER) != 0; }
  BOOL IsOpenGroupHead() const { return (props_.group & NODE_GROUP_HEAD_OPEN) != 0; }
  BOOL IsOpenGroupMember() const { return (props_.group & NODE_GROUP_MEMBER_OPEN) != 0; }
  void SetGroupHead(BOOL onOff) { SetGroupBit(NODE_GROUP_HEAD, onOff); }
  void SetGroupMember(BOOL onOff) { SetGroupBit(NODE_GROUP_MEMBER, onOff); }
  void SetGroupHeadOpen(BOOL onOff) { SetGroupBit(NODE_GROUP_HEAD_OPEN, onOff); }
  void SetGroupMemberOpen(BOOL onOff) { SetGroupBit(NODE_GROUP_MEMBER_OPEN, onOff); }

  // The node's interfaces: INodeDisplayControl, INodeDisplayExtras
  // (NodeDisplay.h), INodeGIProperties (NodeRender.h), ISkinPose
  // (SkinPose.h); null for other ids.
  using ReferenceTarget::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;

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

  // ---- Scene external-reference entries: the scene root keeps a list of
  // them (other nodes have none: counts 0, nothing added). Each entry stands
  // for a scene file (an asset of kXRefAsset) and has a tree root of its own,
  // a root node outside the scene's tree: nodes attached under it stay in the
  // scene (IsInScene) but are no part of the scene's tree, so the scene
  // writer does not write them and scene walks do not visit them. The
  // stand-in never loads an entry's file into its tree. Entries are not
  // saved in scene files and go with the scene (reset, open). Defined in
  // SceneXRefs.cpp; none of it is undoable.
  int GetXRefFileCount();
  // The entry's file; the empty asset for a bad index.
  MaxSDK::AssetManagement::AssetUser GetXRefFile(int i);
  // The entry's tree root, or null for a bad index.
  INode* GetXRefTree(int i);
  // XREF_HIDDEN for an entry hidden from the host's external-reference list;
  // 0 for a bad index.
  DWORD GetXRefFlags(int i);
  // Appends an entry for file. loadNow must be FALSE (the stand-in loads no
  // entry's file); hideInManagerUI hides it from the external-reference
  // list. FALSE, adding nothing, for a node that is not the scene root, an
  // empty asset or loadNow.
  BOOL AddNewXRefFile(const MaxSDK::AssetManagement::AssetUser& file, BOOL loadNow = TRUE, BOOL hideInManagerUI = FALSE);
  // Removes entry i; the nodes of its tree are deleted (Interface::DeleteNode,
  // deepest first). FALSE for a bad index.
  BOOL DeleteXRefFile(int i);

  // The node's own values (its name and properties) in chunks; the tree and
  // references are saved by the scene writer.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  friend class Interface;
  friend class NodePresenceRestore;
  friend class NodeLinkRestore;
  friend class NodeNameRestore;
  friend class NodeInterfaces;
  friend class NodePropertiesRestore;
  friend class SceneXRefs;
  friend class NodeNames;

  explicit INode(bool isRoot);
  // Unlinks this node from its parent's children (the parent stays set).
  void RemoveFromParent();
  // Links this node as a child of parent at position at (-1: last). The
  // scene's name index follows the node and its subtree when they come
  // below the scene root or leave it for another tree.
  void InsertUnder(INode* parent, int at);
  // Takes the node, with its subtree, out of the scene's tree (and its name
  // index): no parent, IsInScene false.
  void TakeOutOfTree();
  // Gives the node name, filing it again in the name index when it is there.
  void PutName(MSTR name);
  std::wstring_view NameView() const { return {name_.data(), static_cast<std::size_t>(name_.Length())}; }
  // Whether a comes before b in a walk of the tree they share: an ancestor
  // before its descendants, else as their branches stand among siblings.
  static bool Before(INode* a, INode* b);
  // The node's position among its parent's children (-1 without a parent).
  int IndexInParent();
  bool IsAncestorOf(INode* node);
  // Places child under this node keeping its world transform at t.
  void Reparent(INode* child, TimeValue t, int keepTM);
  BOOL SetFloatController(int ref, Control* c);

  // Makes change on a copy of the properties; when that changes anything,
  // puts the undo record, takes the copy, tells the dependents message with
  // partID (none for 0) and broadcasts notifyCode (none for 0) with a table
  // of the node. groupChange makes a group-changed node event as well.
  void ChangeProperties(const std::function<void(NodeProperties&)>& change, RefMessage message, PartID partID,
                        int notifyCode, bool groupChange = false);
  // The value of a float that a controller may animate (GetVisibility, ...).
  float AnimatedValue(int ref, float constant, TimeValue t);
  // Sets it in the controller, or as the constant (through ChangeProperties).
  bool SetAnimatedValue(int ref, TimeValue t, float v);
  int DisplayBit(DWORD bit) const { return (props_.display & bit) ? 1 : 0; }
  void SetDisplayBit(DWORD bit, int onOff);
  int RenderBit(DWORD bit) const { return (props_.render & bit) ? 1 : 0; }
  void SetRenderBit(DWORD bit, BOOL onOff);
  void SetBoneBit(DWORD bit, BOOL onOff);
  void SetGroupBit(DWORD bit, BOOL onOff);

  MSTR name_;
  ULONG handle_;
  bool isRoot_;
  bool inScene_ = true;
  bool deleting_ = false; // inside Interface::DeleteNode
  // Deleted later by the Interface::DeleteNodes call that is running, and so
  // is every node below it: a parent deleted before it moves it to the top
  // level as it stands, since nothing that stays depends on where it stands.
  // A node that comes to stay below it takes the mark off it and off every
  // marked node above it.
  bool goesWhole_ = false;
  INode* parent_ = nullptr;
  // Where the node stands among its parent's children and in the
  // Interface's selection (-1: in none); see SlotList.
  int siblingSlot_ = -1;
  int selectionSlot_ = -1;
  // The node's place in the scene's name index (NodeNames); -1 when it is
  // not there.
  int nameSlot_ = -1;
  struct SiblingSlot {
    static int& Of(INode* node) { return node->siblingSlot_; }
  };
  SlotList<INode, SiblingSlot> children_;
  ReferenceTarget* refs_[NUM_REFS] = {};
  // The room of the node's target list: every node depends on more targets
  // than the list holds inline (its transform, object, material, layer),
  // and on at most one per slot.
  ReferenceTarget* targetRoom_[NUM_REFS];
  NodeProperties props_;
  // In the node itself: the records ask every merged node for them.
  NodeInterfaces interfaces_;
};

// The call parameter of NOTIFY_NODE_RENAMED.
struct NameChange {
  const MCHAR* oldname;
  const MCHAR* newname;
  INode* node;
};

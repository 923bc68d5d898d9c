// INode's property setters and their undo record.
#include "NodeProperties.h"

#include "INode.h"
#include "Interface.h"
#include "SceneEventManager.h"
#include "anim/Control.h"
#include "notify/Notify.h"
#include "undo/Hold.h"

namespace {

// Property changes run through ChangeProperties, which edits a copy of props_, stops if nothing
// differs, files an undo record, stores the copy and then notifies. Visibility, image blur
// multiplier and motion blur on/off first try a float controller in the node's reference slot;
// props_ holds their value only while there is none, and their getters follow the same rule.
// NodePropertiesRestore keeps whole NodeProperties values, so one record type undoes a change to
// any field.
void SetBits(DWORD& word, DWORD bits, bool on) { word = on ? (word | bits) : (word & ~bits); }

// The float controller in a node's value slot, or null: a file may store any
// target there, and only a float controller gives the value a float.
Control* FloatControl(ReferenceTarget* slot) {
  // An empty slot needs no test of its own: dynamic_cast of null gives null.
  auto* ctrl = dynamic_cast<Control*>(slot);
  return ctrl && ctrl->SuperClassID() == CTRL_FLOAT_CLASS_ID ? ctrl : nullptr;
}

} // namespace

// Must be built while props_ still holds the old values. after_ keeps its defaults until an undo
// fills it.
NodePropertiesRestore::NodePropertiesRestore(INode* node, const NodeProperties& before, RefMessage message,
                                             PartID partID)
    : node_(Animatable::GetHandleByAnim(node)), before_(before), message_(message), partID_(partID) {}

void NodePropertiesRestore::Restore(int isUndo) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(node_));
  if (!node) return;
  // The values to redo are read at undo, since the record was made before the change was stored.
  if (isUndo) after_ = node->props_;
  Put(before_);
}

void NodePropertiesRestore::Redo() { Put(after_); }

// Writes props_ directly and not through ChangeProperties, so a replay files no new undo record. A
// node that is gone is skipped.
void NodePropertiesRestore::Put(const NodeProperties& values) {
  auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(node_));
  if (!node) return;
  node->props_ = values;
  if (message_) node->NotifyDependents(FOREVER, partID_, message_);
}

void INode::ChangeProperties(const std::function<void(NodeProperties&)>& change, RefMessage message, PartID partID,
                             int notifyCode, bool groupChange) {
  // The change is made on a copy, so props_ can still serve for the comparison and as the record's
  // old values.
  NodeProperties next = props_;
  change(next);
  // Setting the value already held leaves no undo step and sends nothing.
  if (next == props_) return;
  // Has to precede the move below, which overwrites the values the record copies.
  if (theHold.Holding()) theHold.Put(new NodePropertiesRestore(this, props_, message, partID));
  props_ = std::move(next);
  if (message) NotifyDependents(FOREVER, partID, message);
  // Dependents were told above in any case; the scene-wide announcements are only for a node in
  // the scene other than the root.
  if (!inScene_ || isRoot_) return;
  if (notifyCode) {
    INodeTab nodes;
    nodes.Append(this);
    // The table is a local, so its address is good only during the broadcast.
    BroadcastNotification(notifyCode, &nodes);
  }
  if (groupChange) SceneEventManager::Get().GroupChanged(this);
}

void INode::SetWireColor(DWORD color) {
  ChangeProperties([&](NodeProperties& p) { p.wireColor = color; }, REFMSG_NODE_WIRECOLOR_CHANGED, PART_ALL, 0);
}

// Comparing with FALSE folds any nonzero BOOL to true: Hide(2) on a hidden node changes nothing
// and so stays silent.
void INode::Hide(BOOL onOff) {
  ChangeProperties([&](NodeProperties& p) { p.hidden = onOff != FALSE; }, REFMSG_NODE_DISPLAY_PROP_CHANGED,
                   PART_DISP_HIDE, 0);
}

void INode::Freeze(BOOL onOff) {
  ChangeProperties([&](NodeProperties& p) { p.frozen = onOff != FALSE; }, REFMSG_NODE_DISPLAY_PROP_CHANGED,
                   PART_DISP_FREEZE, 0);
}

// bit may combine several flags; they are set or cleared together, and the other bits keep their
// state.
void INode::SetDisplayBit(DWORD bit, int onOff) {
  ChangeProperties([&](NodeProperties& p) { SetBits(p.display, bit, onOff != 0); }, REFMSG_NODE_DISPLAY_PROP_CHANGED,
                   0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED);
}

void INode::SetVertexColorType(int type) {
  ChangeProperties([&](NodeProperties& p) { p.vertexColorType = static_cast<BYTE>(type); },
                   REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED);
}

void INode::SetVertexColorMapChannel(int channel) {
  ChangeProperties([&](NodeProperties& p) { p.vertexColorMapChannel = static_cast<BYTE>(channel); },
                   REFMSG_NODE_DISPLAY_PROP_CHANGED, 0, NOTIFY_NODE_DISPLAY_PROPS_CHANGED);
}

void INode::SetRenderBit(DWORD bit, BOOL onOff) {
  ChangeProperties([&](NodeProperties& p) { SetBits(p.render, bit, onOff != FALSE); },
                   REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

void INode::SetMotBlur(int kind) {
  ChangeProperties([&](NodeProperties& p) { p.motionBlur = kind; }, REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL,
                   NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

void INode::SetGBufID(int id) {
  ChangeProperties([&](NodeProperties& p) { p.gBufferChannel = id; }, REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL,
                   NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

// v starts as the constant and is then handed to the controller to fill. GetValue needs an
// interval, but its result is dropped here.
float INode::AnimatedValue(int ref, float constant, TimeValue t) {
  Control* ctrl = FloatControl(refs_[ref]);
  if (!ctrl) return constant;
  float v = constant;
  Interval valid = FOREVER;
  ctrl->GetValue(t, &v, valid, CTRL_ABSOLUTE);
  return v;
}

// False tells the caller to store the constant instead. With a controller props_ stays untouched
// and ChangeProperties does not run.
bool INode::SetAnimatedValue(int ref, TimeValue t, float v) {
  Control* ctrl = FloatControl(refs_[ref]);
  if (!ctrl) return false;
  ctrl->SetValue(t, &v, 1, CTRL_ABSOLUTE);
  return true;
}

float INode::GetVisibility(TimeValue t) { return AnimatedValue(VIS_REF, props_.visibility, t); }

// t counts only when a controller takes the value; the constant holds for all times.
void INode::SetVisibility(TimeValue t, float vis) {
  if (SetAnimatedValue(VIS_REF, t, vis)) return;
  ChangeProperties([&](NodeProperties& p) { p.visibility = vis; }, REFMSG_NODE_RENDERING_PROP_CHANGED, PART_ALL,
                   NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

float INode::GetImageBlurMultiplier(TimeValue t) { return AnimatedValue(IMBM_REF, props_.imageBlurMultiplier, t); }

void INode::SetImageBlurMultiplier(TimeValue t, float m) {
  if (SetAnimatedValue(IMBM_REF, t, m)) return;
  ChangeProperties([&](NodeProperties& p) { p.imageBlurMultiplier = m; }, REFMSG_NODE_RENDERING_PROP_CHANGED,
                   PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

BOOL INode::GetMotBlurOnOff(TimeValue t) {
  const float constant = (props_.render & NODE_REND_MOTION_BLUR_ON) ? 1.0f : 0.0f;
  // The constants 0 and 1 fall on either side of the threshold. A controller value of exactly 0.5
  // reads as off.
  return AnimatedValue(MBO_REF, constant, t) > 0.5f ? TRUE : FALSE;
}

void INode::SetMotBlurOnOff(TimeValue t, BOOL onOff) {
  if (SetAnimatedValue(MBO_REF, t, onOff ? 1.0f : 0.0f)) return;
  SetRenderBit(NODE_REND_MOTION_BLUR_ON, onOff);
}

// Message 0 skips the dependents; a bone change is only broadcast.
void INode::SetBoneBit(DWORD bit, BOOL onOff) {
  ChangeProperties([&](NodeProperties& p) { SetBits(p.bone, bit, onOff != FALSE); }, 0, 0,
                   NOTIFY_NODE_BONE_PROPS_CHANGED);
}

// The host keeps a bone's on state for all times: t names the moment of the
// change only.
void INode::SetBoneNodeOnOff(BOOL onOff, TimeValue /*t*/) { SetBoneBit(NODE_BONE_ON, onOff); }

void INode::SetBoneScaleType(int type) {
  ChangeProperties([&](NodeProperties& p) { p.boneScaleType = static_cast<BYTE>(type); }, 0, 0,
                   NOTIFY_NODE_BONE_PROPS_CHANGED);
}

void INode::SetBoneAxis(int axis) {
  ChangeProperties([&](NodeProperties& p) { p.boneAxis = static_cast<BYTE>(axis); }, 0, 0,
                   NOTIFY_NODE_BONE_PROPS_CHANGED);
}

void INode::SetTransformLock(int type, int axis, BOOL onOff) {
  if (type < 0 || type > 2 || axis < 0 || axis > 2) return;
  // Three bits per type: type 1, axis 2 gives bit 5 (0x20). The highest, type 2, axis 2, is bit 8
  // (0x100), which fits a WORD.
  const WORD bit = static_cast<WORD>(1u << (3 * type + axis));
  ChangeProperties([&](NodeProperties& p) { p.tmLocks = onOff ? (p.tmLocks | bit) : (p.tmLocks & ~bit); }, 0, 0, 0);
}

void INode::SetObjOffsetPos(const Point3& pos) {
  ChangeProperties([&](NodeProperties& p) { p.offsetPos = pos; }, REFMSG_CHANGE, PART_TM, 0);
}

void INode::SetObjOffsetRot(const Quat& q) {
  ChangeProperties([&](NodeProperties& p) { p.offsetRot = q; }, REFMSG_CHANGE, PART_TM, 0);
}

void INode::SetObjOffsetScale(const ScaleValue& sv) {
  ChangeProperties([&](NodeProperties& p) { p.offsetScale = sv; }, REFMSG_CHANGE, PART_TM, 0);
}

// The final true has SceneEventManager told of the change; there is neither a dependents' message
// nor a broadcast.
void INode::SetGroupBit(DWORD bit, BOOL onOff) {
  ChangeProperties([&](NodeProperties& p) { SetBits(p.group, bit, onOff != FALSE); }, 0, 0, 0, true);
}

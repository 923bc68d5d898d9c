/*
 * Reads and writes one node's settings on behalf of the small interface objects it hands out,
 * which keep no settings themselves, only a pointer to the node. The by-layer and never-degrade
 * switches go through the node's display and render bit accessors. The GI and skin pose getters
 * read props_ directly, while their setters pass a lambda to ChangeProperties, along with the
 * message, parts and notification that go with the change.
 */
#include "NodeInterfaces.h"

#include "INode.h"
#include "notify/Notify.h"

namespace {

// Sets or clears every bit of the mask and keeps the others: word 5 with bits 2 gives 7 when on,
// and word 5 with bits 4 gives 1 when off.
void SetBits(DWORD& word, DWORD bits, bool on) { word = on ? (word | bits) : (word & ~bits); }

} // namespace

// The four members only store the pointer here, so the node need not be fully built yet.
NodeInterfaces::NodeInterfaces(INode* node)
    : displayControl_(node), displayExtras_(node), giProperties_(node), skinPose_(node) {}

BOOL NodeInterfaces::DisplayControl::GetDisplayByLayer() { return node->DisplayBit(NODE_DISP_BY_LAYER); }
void NodeInterfaces::DisplayControl::SetDisplayByLayer(BOOL onOff) { node->SetDisplayBit(NODE_DISP_BY_LAYER, onOff); }
BOOL NodeInterfaces::DisplayControl::GetRenderByLayer() { return node->RenderBit(NODE_REND_BY_LAYER); }
void NodeInterfaces::DisplayControl::SetRenderByLayer(BOOL onOff) { node->SetRenderBit(NODE_REND_BY_LAYER, onOff); }
// Motion blur and GI by-layer switches live among the render bits, so they change through the same
// setter as the render switch.
BOOL NodeInterfaces::DisplayControl::GetMotionByLayer() { return node->RenderBit(NODE_REND_MOTION_BY_LAYER); }
void NodeInterfaces::DisplayControl::SetMotionByLayer(BOOL onOff) {
  node->SetRenderBit(NODE_REND_MOTION_BY_LAYER, onOff);
}
BOOL NodeInterfaces::DisplayControl::GetGIByLayer() { return node->RenderBit(NODE_REND_GI_BY_LAYER); }
void NodeInterfaces::DisplayControl::SetGIByLayer(BOOL onOff) { node->SetRenderBit(NODE_REND_GI_BY_LAYER, onOff); }

BOOL NodeInterfaces::DisplayExtras::GetNeverDegrade() { return node->DisplayBit(NODE_DISP_NEVER_DEGRADE); }
void NodeInterfaces::DisplayExtras::SetNeverDegrade(BOOL onOff) { node->SetDisplayBit(NODE_DISP_NEVER_DEGRADE, onOff); }

namespace {

// Guards the shift by which: a negative or too large count would be undefined behaviour.
bool ValidSwitch(int which) { return which >= 0 && which < INodeGIProperties::kNumSwitches; }
bool ValidValue(int which) { return which >= 0 && which < INodeGIProperties::kNumValues; }

} // namespace

BOOL NodeInterfaces::GIProperties::GetGISwitch(int which) {
  // The range check short-circuits before the shift. With giSwitches 5, switch 2 reads TRUE and
  // switch 1 FALSE; an index out of range reads FALSE.
  return ValidSwitch(which) && (node->props_.giSwitches >> which) & 1 ? TRUE : FALSE;
}

void NodeInterfaces::GIProperties::SetGISwitch(int which, BOOL onOff) {
  if (!ValidSwitch(which)) return;
  node->ChangeProperties([&](NodeProperties& p) { SetBits(p.giSwitches, 1u << which, onOff != FALSE); },
                         REFMSG_NODE_GI_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

float NodeInterfaces::GIProperties::GetGIValue(int which) {
  return ValidValue(which) ? node->props_.giValues[static_cast<std::size_t>(which)] : 0.0f;
}

void NodeInterfaces::GIProperties::SetGIValue(int which, float value) {
  // An index out of range returns before ChangeProperties, so nothing is changed or announced.
  if (!ValidValue(which)) return;
  node->ChangeProperties([&](NodeProperties& p) { p.giValues[static_cast<std::size_t>(which)] = value; },
                         REFMSG_NODE_GI_PROP_CHANGED, PART_ALL, NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

short NodeInterfaces::GIProperties::GetGINbRefineSteps() { return node->props_.giRefineSteps; }

void NodeInterfaces::GIProperties::SetGINbRefineSteps(short steps) {
  node->ChangeProperties([&](NodeProperties& p) { p.giRefineSteps = steps; }, REFMSG_NODE_GI_PROP_CHANGED, PART_ALL,
                         NOTIFY_NODE_RENDER_PROPS_CHANGED);
}

Point3 NodeInterfaces::SkinPose::SkinPos() { return node->props_.skinPos; }
RotationValue NodeInterfaces::SkinPose::SkinRot() { return node->props_.skinRot; }
ScaleValue NodeInterfaces::SkinPose::SkinScale() { return node->props_.skinScale; }

void NodeInterfaces::SkinPose::SetSkinPos(const Point3& pos) {
  // The skin pose setters pass zeros where the GI setters name a message, parts and a
  // notification.
  node->ChangeProperties([&](NodeProperties& p) { p.skinPos = pos; }, 0, 0, 0);
}

void NodeInterfaces::SkinPose::SetSkinRot(const RotationValue& rot) {
  node->ChangeProperties([&](NodeProperties& p) { p.skinRot = rot; }, 0, 0, 0);
}

void NodeInterfaces::SkinPose::SetSkinScaleFactors(const Point3& factors) {
  // Replaces the factors only; the orientation in skinScale.q stays, so setting a whole scale
  // takes both setters.
  node->ChangeProperties([&](NodeProperties& p) { p.skinScale.s = factors; }, 0, 0, 0);
}

void NodeInterfaces::SkinPose::SetSkinScaleOrient(const Quat& orient) {
  node->ChangeProperties([&](NodeProperties& p) { p.skinScale.q = orient; }, 0, 0, 0);
}

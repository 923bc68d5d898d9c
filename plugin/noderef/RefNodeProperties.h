// RefNodeProperties: which node setting fills which bit or slot of a RefNode's
// display, render and bone words, with the host getter that captures it and
// the setter that re-applies it. The capture and comparison
// (RefNodeCapture.cpp), the chunks and the re-apply all go through these
// tables, so a recorded value always goes back to the setting it was read
// from.
//
// Layout of the words:
// - displayFlags: 0x1 hidden, 0x2 frozen, 0x4..0x1000 the eleven display
//   switches (kDisplaySwitches, and 0x400 never-degrade of the display-extras
//   interface), 0x2000 display-by-layer of the display interface;
//   displayValues: vertex-colour type, vertex-colour map channel.
// - renderFlags: 0x1..0x80 the node's render switches (kRenderSwitches),
//   0x100 motion blur on/off at time 0, 0x200 << i global-illumination switch
//   i (0..9), 0x20000000..0x80000000 the display interface's three by-layer
//   switches; renderInts: motion-blur kind, G-buffer channel, the refining
//   steps, 0, 0; renderFloats: visibility and image motion-blur multiplier at
//   time 0, the five global-illumination values, 0, 0.
// - boneFlags: 0x1 bone on (at time 0), 0x2 auto-align, 0x4 freeze length,
//   0x10 axis flip; boneValues: stretch type, axis.
//
// Hazard: a node without one of the interfaces leaves the bits and slots that
// interface fills unchanged, on capture and on re-apply.
#pragma once

#include "core/HostTypes.h"
#include "scene/INode.h"
#include "scene/NodeDisplay.h"
#include "scene/NodeRender.h"
#include "scene/SkinPose.h"

// One on/off setting of the node itself and the bit it has in a record word.
struct NodeSwitch {
  DWORD bit;
  int (INode::*get)() const;
  void (INode::*set)(int);
};

// One byte-wide setting of the node itself.
struct NodeByteValue {
  int (INode::*get)() const;
  void (INode::*set)(int);
};

// One switch of the display interface and its bit.
struct DisplayControlSwitch {
  DWORD bit;
  BOOL (INodeDisplayControl::*get)();
  void (INodeDisplayControl::*set)(BOOL);
};

// displayFlags.
constexpr USHORT kDisplayNeverDegradeBit = 0x400;
constexpr USHORT kDisplayByLayerBit = 0x2000;
// The ten display switches the node answers itself, in bit order.
inline constexpr NodeSwitch kDisplaySwitches[] = {
    {0x4, &INode::GetBoxMode, &INode::BoxMode},
    {0x8, &INode::GetAllEdges, &INode::AllEdges},
    {0x10, &INode::GetVertTicks, &INode::VertTicks},
    {0x20, &INode::GetBackCull, &INode::BackCull},
    {0x40, &INode::GetTrajectoryON, &INode::SetTrajectoryON},
    {0x80, &INode::HasXRayMtl, &INode::XRayMtl},
    {0x100, &INode::GetIgnoreExtents, &INode::SetIgnoreExtents},
    {0x200, &INode::ShowFrozenInGray, &INode::SetShowFrozenInGray},
    {0x800, &INode::GetCVertMode, &INode::SetCVertMode},
    {0x1000, &INode::GetShadeCVerts, &INode::SetShadeCVerts},
};
// displayValues[0] and [1].
inline constexpr NodeByteValue kDisplayValues[2] = {
    {&INode::GetVertexColorType, &INode::SetVertexColorType},
    {&INode::GetVertexColorMapChannel, &INode::SetVertexColorMapChannel},
};

// renderFlags.
inline constexpr NodeSwitch kRenderSwitches[] = {
    {0x1, &INode::Renderable, &INode::SetRenderable},
    {0x2, &INode::CastShadows, &INode::SetCastShadows},
    {0x4, &INode::RcvShadows, &INode::SetRcvShadows},
    {0x8, &INode::GetPrimaryVisibility, &INode::SetPrimaryVisibility},
    {0x10, &INode::GetSecondaryVisibility, &INode::SetSecondaryVisibility},
    {0x20, &INode::ApplyAtmospherics, &INode::SetApplyAtmospherics},
    {0x40, &INode::GetRenderOccluded, &INode::SetRenderOccluded},
    {0x80, &INode::GetInheritVisibility, &INode::SetInheritVisibility},
};
constexpr DWORD kRenderMotBlurOnOffBit = 0x100;
// Global-illumination switch i of INodeGIProperties has bit kRenderGIFirstBit << i.
constexpr DWORD kRenderGIFirstBit = 0x200;
constexpr DWORD kRenderGIBits = 0x7FE00;
// The three render switches of the display interface, and all three bits.
inline constexpr DisplayControlSwitch kRenderDisplayControlSwitches[] = {
    {0x20000000, &INodeDisplayControl::GetRenderByLayer, &INodeDisplayControl::SetRenderByLayer},
    {0x40000000, &INodeDisplayControl::GetMotionByLayer, &INodeDisplayControl::SetMotionByLayer},
    {0x80000000, &INodeDisplayControl::GetGIByLayer, &INodeDisplayControl::SetGIByLayer},
};
constexpr DWORD kRenderDisplayControlBits = 0xE0000000;
// renderInts slots.
constexpr int kRenderIntMotBlur = 0;
constexpr int kRenderIntGBufID = 1;
constexpr int kRenderIntGIRefineSteps = 2;
// renderFloats slots; the global-illumination values follow from the first.
constexpr int kRenderFloatVisibility = 0;
constexpr int kRenderFloatImageBlurMultiplier = 1;
constexpr int kRenderFloatFirstGIValue = 2;

// boneFlags (0x1, bone on, has its own setter that takes the time).
inline constexpr NodeSwitch kBoneSwitches[] = {
    {0x2, &INode::GetBoneAutoAlign, &INode::SetBoneAutoAlign},
    {0x4, &INode::GetBoneFreezeLen, &INode::SetBoneFreezeLen},
    {0x10, &INode::GetBoneAxisFlip, &INode::SetBoneAxisFlip},
};
// boneValues[0] and [1].
inline constexpr NodeByteValue kBoneValues[2] = {
    {&INode::GetBoneScaleType, &INode::SetBoneScaleType},
    {&INode::GetBoneAxis, &INode::SetBoneAxis},
};

// The node's interface of that id, or null when it lacks one. An interface
// answers its own id, so the id it answers names its class: no cast search
// of the class graph, which the capture of every merged node would pay four
// times over.
template <class I>
I* NodeInterfaceOf(INode* node, Interface_ID id) {
  BaseInterface* found = node->GetInterface(id);
  return found && found->GetID() == id ? static_cast<I*>(found) : nullptr;
}

inline INodeDisplayControl* GetDisplayControl(INode* node) {
  return NodeInterfaceOf<INodeDisplayControl>(node, NODE_DISPLAY_CONTROL_INTERFACE);
}
inline INodeDisplayExtras* GetDisplayExtras(INode* node) {
  return NodeInterfaceOf<INodeDisplayExtras>(node, NODE_DISPLAY_EXTRAS_INTERFACE);
}
inline INodeGIProperties* GetGIProperties(INode* node) {
  return NodeInterfaceOf<INodeGIProperties>(node, NODE_GI_PROPERTIES_INTERFACE);
}
inline ISkinPose* GetSkinPose(INode* node) { return NodeInterfaceOf<ISkinPose>(node, SKIN_POSE_INTERFACE); }

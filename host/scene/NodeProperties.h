// NodeProperties: the values a node keeps beyond its tree and references
// (wire colour, hidden and frozen state, display and render settings, bone
// settings, transform locks, object offset, skin pose, group flags, user
// properties), in one value so that a change, its undo record and the
// node's chunks treat them alike. Internal to host/scene; INode's accessors
// are the API.
#pragma once

#include "anim/RotationValue.h"
#include "anim/ScaleValue.h"
#include "core/WStr.h"
#include "refs/ReferenceMaker.h"
#include "undo/RestoreObj.h"

#include <array>

class INode;

// Bits of NodeProperties::display.
enum NodeDisplayBit : DWORD {
  NODE_DISP_BOX_MODE = 0x1,
  NODE_DISP_ALL_EDGES = 0x2,
  NODE_DISP_VERT_TICKS = 0x4,
  NODE_DISP_BACK_CULL = 0x8,
  NODE_DISP_TRAJECTORY = 0x10,
  NODE_DISP_SEE_THROUGH = 0x20,
  NODE_DISP_IGNORE_EXTENTS = 0x40,
  NODE_DISP_FROZEN_IN_GRAY = 0x80,
  NODE_DISP_VERTEX_COLORS = 0x100,
  NODE_DISP_SHADE_VERTEX_COLORS = 0x200,
  NODE_DISP_NEVER_DEGRADE = 0x400,  // INodeDisplayExtras
  NODE_DISP_BY_LAYER = 0x800,       // INodeDisplayControl
};

// Bits of NodeProperties::render.
enum NodeRenderBit : DWORD {
  NODE_REND_RENDERABLE = 0x1,
  NODE_REND_CAST_SHADOWS = 0x2,
  NODE_REND_RCV_SHADOWS = 0x4,
  NODE_REND_PRIMARY_VIS = 0x8,
  NODE_REND_SECONDARY_VIS = 0x10,
  NODE_REND_ATMOSPHERICS = 0x20,
  NODE_REND_OCCLUDED = 0x40,
  NODE_REND_INHERIT_VIS = 0x80,
  NODE_REND_MOTION_BLUR_ON = 0x100, // the on/off value while no controller is assigned
  NODE_REND_BY_LAYER = 0x200,       // INodeDisplayControl
  NODE_REND_MOTION_BY_LAYER = 0x400,
  NODE_REND_GI_BY_LAYER = 0x800,
};

// Bits of NodeProperties::bone.
enum NodeBoneBit : DWORD {
  NODE_BONE_ON = 0x1,
  NODE_BONE_AUTO_ALIGN = 0x2,
  NODE_BONE_FREEZE_LEN = 0x4,
  NODE_BONE_AXIS_FLIP = 0x8,
};

// Bits of NodeProperties::group.
enum NodeGroupBit : DWORD {
  NODE_GROUP_HEAD = 0x1,
  NODE_GROUP_MEMBER = 0x2,
  NODE_GROUP_HEAD_OPEN = 0x4,
  NODE_GROUP_MEMBER_OPEN = 0x8,
};

struct NodeProperties {
  DWORD wireColor = 0x00999999; // 0x00BBGGRR
  bool hidden = false;
  bool frozen = false;
  DWORD display = NODE_DISP_FROZEN_IN_GRAY;
  BYTE vertexColorType = 0;       // 0 colour, 1 illumination, 2 alpha, 3 map channel
  BYTE vertexColorMapChannel = 1; // the map channel shown with type 3
  DWORD render = NODE_REND_RENDERABLE | NODE_REND_CAST_SHADOWS | NODE_REND_RCV_SHADOWS | NODE_REND_PRIMARY_VIS |
                 NODE_REND_SECONDARY_VIS | NODE_REND_ATMOSPHERICS | NODE_REND_INHERIT_VIS | NODE_REND_MOTION_BLUR_ON;
  int motionBlur = 0;             // 0 none, 1 object, 2 image
  int gBufferChannel = 0;
  float visibility = 1.0f;        // while no controller is assigned
  float imageBlurMultiplier = 1.0f;
  DWORD giSwitches = 0x4 | 0x8 | 0x2 | 0x100 | 0x200; // receiver, diffuse, occluder, global meshing, meshing
  short giRefineSteps = 0;
  std::array<float, 5> giValues{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  DWORD bone = NODE_BONE_AUTO_ALIGN;
  BYTE boneScaleType = 0; // 0 scale, 1 squash, 2 none
  BYTE boneAxis = 0;      // 0 x, 1 y, 2 z
  WORD tmLocks = 0;       // bit 3 x kind + axis
  Point3 offsetPos;
  Quat offsetRot;
  ScaleValue offsetScale;
  Point3 skinPos;
  RotationValue skinRot;
  ScaleValue skinScale;
  DWORD group = 0;
  MSTR userProps;

  bool operator==(const NodeProperties&) const = default;
};

// One change of a node's properties: undo puts the values before it back,
// redo those after it, and each tells the node's dependents the message the
// change told (none when message is 0). The node is named by handle.
class NodePropertiesRestore : public RestoreObj {
public:
  NodePropertiesRestore(INode* node, const NodeProperties& before, RefMessage message, PartID partID);
  void Restore(int isUndo) override;
  void Redo() override;
  MSTR Description() override { return MSTR(L"Node properties"); }

private:
  void Put(const NodeProperties& values);

  AnimHandle node_;
  NodeProperties before_;
  NodeProperties after_;
  RefMessage message_;
  PartID partID_;
};

class ISave;
class ILoad;
class LentChunks;

// The properties' chunks inside a node's chunks, one chunk per value (ids
// 0x0110 to 0x0190, host/README.md); the user properties only when not empty.
IOResult SaveNodeProperties(ISave* isave, const NodeProperties& props);
// Reads the open chunk, whose id is id, into props and closes it when the
// id is a property's; known tells whether it was (a chunk of another id is
// left open). A property chunk of the wrong length answers IO_ERROR.
IOResult LoadNodeProperty(ILoad* iload, USHORT id, NodeProperties& props, bool& known);
// Takes the run of property chunks next among the lent ones, as
// LoadNodeProperty would read them one by one; it stops before the first
// chunk that is not a property's value held whole, and leaves that chunk to
// the open that follows. True when every chunk of the level is taken
// (LentChunks::TookAll): then there is none to open.
bool LoadNodeValues(LentChunks& chunks, NodeProperties& props);

// Results, messages and part ids of the reference system.
#pragma once

#include "core/HostTypes.h"

#include <cstdint>

// What a reference-message handler answers. REF_STOP ends the propagation
// of the message at that dependent: its own dependents are not told.
enum RefResult { REF_FAIL = 0, REF_SUCCEED = 1, REF_DONTCARE = 2, REF_STOP = 3, REF_INVALID = 4 };

using RefMessage = unsigned int;
using PartID = std::uint64_t;
using AnimHandle = std::uintptr_t;

constexpr PartID PART_ALL = ~PartID(0);
constexpr PartID PART_TM = 1u << 4;
// Part ids of REFMSG_NODE_DISPLAY_PROP_CHANGED.
constexpr PartID PART_DISP_HIDE = 0x1;
constexpr PartID PART_DISP_FREEZE = 0x2;

// Host reference messages.
constexpr RefMessage REFMSG_CHANGE = 0x50;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x40;
constexpr RefMessage REFMSG_REF_DELETED = 0x41;
constexpr RefMessage REFMSG_REF_ADDED = 0x42;
constexpr RefMessage REFMSG_NODE_NAMECHANGE = 0xF7;
constexpr RefMessage REFMSG_MODIFIER_ADDED = 0xF9;
constexpr RefMessage REFMSG_CONTROLREF_CHANGE = 0xFA;
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;
// The modify panel begins and ends showing an object for editing (host/
// scene/Interface.h, GetCurEditObject).
constexpr RefMessage REFMSG_BEGIN_EDIT = 0xF2;
constexpr RefMessage REFMSG_END_EDIT = 0xF3;
constexpr RefMessage REFMSG_NODE_MATERIAL_CHANGED = 0x235;
// Node changes the scene tells a node's dependents (host/scene/INode.h).
constexpr RefMessage REFMSG_NODE_WIRECOLOR_CHANGED = 0x210;
constexpr RefMessage REFMSG_NODE_GI_PROP_CHANGED = 0x238;
constexpr RefMessage REFMSG_NODE_RENDERING_PROP_CHANGED = 0x240;
// Part id bits: 0x1 the hidden state changed, 0x2 the frozen state; neither
// for the other display properties.
constexpr RefMessage REFMSG_NODE_DISPLAY_PROP_CHANGED = 0x241;
constexpr RefMessage REFMSG_NODE_PRE_DELETE = 0x255;

// The superclass filter of NotifyDependents that tells dependents of every
// superclass (as 0 does).
constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFF0;

// SuperClassIDs of the host's object families.
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x2;
constexpr SClass_ID BASENODE_CLASS_ID = 0x1;
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID CAMERA_CLASS_ID = 0x20;
constexpr SClass_ID LIGHT_CLASS_ID = 0x30;
constexpr SClass_ID SHAPE_CLASS_ID = 0x40;
constexpr SClass_ID HELPER_CLASS_ID = 0x50;
constexpr SClass_ID SYSTEM_CLASS_ID = 0x60;
constexpr SClass_ID REF_MAKER_CLASS_ID = 0x100;
constexpr SClass_ID REF_TARGET_CLASS_ID = 0x200;
constexpr SClass_ID OSM_CLASS_ID = 0x810;
constexpr SClass_ID WSM_CLASS_ID = 0x820;
constexpr SClass_ID WSM_OBJECT_CLASS_ID = 0x830;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID PARAMETER_BLOCK_CLASS_ID = 0x8;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
constexpr SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
constexpr SClass_ID CTRL_POINT3_CLASS_ID = 0x9005;
constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
constexpr SClass_ID CTRL_POSITION_CLASS_ID = 0x900B;
constexpr SClass_ID CTRL_ROTATION_CLASS_ID = 0x900C;
constexpr SClass_ID CTRL_SCALE_CLASS_ID = 0x900D;
constexpr SClass_ID CUST_ATTRIB_CLASS_ID = 0x1160;
constexpr SClass_ID LAYER_CLASS_ID = 0x10F0;

// Animatable flag bits (Animatable::SetAFlag).
constexpr DWORD A_LOCK_TARGET = 0x08000000; // keeps a target alive while its references move
constexpr DWORD A_IS_DELETED = 0x00000008;  // set once DeleteThis has been decided
constexpr DWORD A_WORK1 = 0x10000000;       // a walk's own mark (the asset enumeration's, FILE_ENUM_CHECK_AWORK1)

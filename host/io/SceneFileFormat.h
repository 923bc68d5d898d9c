// The layout of the host's scene files (see host/README.md, "Persistence").
//
// A file is the 8-byte magic, the 32-bit little-endian format version, then
// top-level chunks: the object table and the node tree, each exactly once,
// and between them at most one scene chunk (files written before it existed
// have none and read as they always did).
// An object's index is its position in the object table; references and the
// node tree name objects by index, -1 for none.
#pragma once

#include "core/HostTypes.h"

namespace SceneFileFormat {

constexpr BYTE kMagic[8] = {'K', 'V', 'S', 'C', 'E', 'N', 'E', 0x1A};
constexpr ULONG kVersion = 1;
constexpr ULONG kPreambleSize = sizeof(kMagic) + 4;

// Top-level chunks.
constexpr USHORT kObjectTable = 0x0010; // sub-chunks: one kObject per object
constexpr USHORT kNodeTree = 0x0020;    // u32 count, then per node: i32 object, i32 parent object (-1: scene root)
// What belongs to the scene rather than to any node: its layers (empty ones
// too), named selection sets, render elements and what the viewports look
// through. Optional; sub-chunks below.
constexpr USHORT kSceneData = 0x0030;

// Sub-chunks of kSceneData, each optional.
constexpr USHORT kSceneLayers = 0x0031;         // u32 count, then i32 layer object per layer, in the layer manager's order
constexpr USHORT kSceneNamedSelSet = 0x0032;    // one per set, in order: set name (wide), u32 count, i32 node object per member
constexpr USHORT kSceneRenderElements = 0x0033; // u32 count, then i32 render-element object per element, in order
// u32 count, then per viewport in order: i32 camera node, i32 spotlight node
// (-1: none; at most one of the two is set).
constexpr USHORT kSceneViewports = 0x0034;

// Sub-chunks of kObject.
constexpr USHORT kObject = 0x0011;
constexpr USHORT kObjectClass = 0x0001; // u32 SuperClassID, u32 Class_ID a, u32 Class_ID b, class name (wide)
constexpr USHORT kObjectData = 0x0002;  // the object's own chunks (its Save)
constexpr USHORT kObjectRefs = 0x0003;  // u32 count, then per reference slot: i32 object index or -1
constexpr USHORT kObjectCustAttribs = 0x0004; // i32: index of the object's custom-attribute container (only when it has one)

// File types of the pre-open and post-open notifications' call parameter.
constexpr int kFileTypeScene = 0;
constexpr int kFileTypeMerge = 1;

} // namespace SceneFileFormat

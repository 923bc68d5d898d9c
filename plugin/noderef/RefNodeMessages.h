// The plug-in's private reference messages about nodes. The scene-event
// handlers send most of them from a node to the node's dependents (so that
// its RefNode learns a change no host message reports); the records send the
// last three themselves.
#pragma once

#include "refs/RefTypes.h"

// The node was linked to another parent (part id 0).
constexpr RefMessage REFMSG_KV_NODE_LINKED = 0x8663DF12;
// The node got a child; the part id carries the child node.
constexpr RefMessage REFMSG_KV_CHILD_LINKED = 0x8663DF13;
// The node's grouping changed.
constexpr RefMessage REFMSG_KV_NODE_GROUPED = 0x8663DF14;
// The node was put on another layer.
constexpr RefMessage REFMSG_KV_NODE_LAYER_CHANGED = 0x8663DF15;
// The node's display, render, user or bone properties changed.
constexpr RefMessage REFMSG_KV_NODE_DISPLAY_PROPS = 0x8663DF16;
constexpr RefMessage REFMSG_KV_NODE_RENDER_PROPS = 0x8663DF17;
constexpr RefMessage REFMSG_KV_NODE_USER_PROPS = 0x8663DF18;
constexpr RefMessage REFMSG_KV_NODE_BONE_PROPS = 0x8663DF19;
// A RefNode re-applied its recorded children; records whose recorded parent
// is that record re-apply their parent (sent by the record, not propagated).
constexpr RefMessage REFMSG_KV_CHILDREN_APPLIED = 0x8663DF21;
// A RefNode was re-targeted to this freshly merged node (sent by the node to
// its dependents).
constexpr RefMessage REFMSG_KV_NODE_RETARGETED = 0x8663DF22;
// The node now has a RefNode of its own (sent by the node).
constexpr RefMessage REFMSG_KV_NODE_RECORD_ADDED = 0x8663DF23;

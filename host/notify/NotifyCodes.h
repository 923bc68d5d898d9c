// Codes of the host notifications the plug-in registers for or the host
// broadcasts. The numbers are the host's and never change; where the host's
// own meaning of a code is not known beyond how the plug-in uses it, the name
// says that use (see host/README.md).
#pragma once

// Scene life cycle.
constexpr int NOTIFY_SYSTEM_PRE_RESET = 5;     // before the scene is reset
constexpr int NOTIFY_SYSTEM_POST_RESET = 6;    // after the scene was reset
constexpr int NOTIFY_SYSTEM_PRE_NEW = 7;       // before a new scene
constexpr int NOTIFY_SYSTEM_POST_NEW = 8;      // after a new scene
constexpr int NOTIFY_FILE_PRE_OPEN = 9;        // call parameter: the file type (int*), 0 = scene file
constexpr int NOTIFY_FILE_POST_OPEN = 10;      // a scene file was opened
constexpr int NOTIFY_FILE_PRE_SAVE = 13;
constexpr int NOTIFY_FILE_POST_SAVE = 14;
constexpr int NOTIFY_PRE_RENDER = 20;          // a render starts
constexpr int NOTIFY_POST_RENDER = 21;         // a render ended
constexpr int NOTIFY_SYSTEM_SHUTDOWN = 73;     // the host is about to exit
constexpr int NOTIFY_SYSTEM_STARTUP = 0x50;    // every plug-in is loaded
constexpr int NOTIFY_FILE_POST_MERGE = 267;    // a merge ended; also follows a file open

// Nodes.
constexpr int NOTIFY_NODE_LINKED = 59;                     // call parameter: the node
constexpr int NOTIFY_NODE_CREATED = 64;                    // call parameter: the node
constexpr int NOTIFY_SCENE_ADDED_NODE = 67;                // call parameter: the node
constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 68;          // call parameter: the node
constexpr int NOTIFY_SCENE_POST_DELETED_NODE = 69;
constexpr int NOTIFY_NODE_BONE_PROPS_CHANGED = 130;        // call parameter: the node table
constexpr int NOTIFY_NODE_USER_PROPS_CHANGED = 132;        // call parameter: the node table
constexpr int NOTIFY_POST_NODES_CLONED = 135;              // copies of nodes are complete
constexpr int NOTIFY_NODE_LAYER_CHANGED = 150;             // call parameter: record led by the node
constexpr int NOTIFY_NODE_RENAMED = 153;                   // call parameter: old name, new name, node
constexpr int NOTIFY_NODE_RENDER_PROPS_CHANGED = 197;      // call parameter: the node table
constexpr int NOTIFY_NODE_DISPLAY_PROPS_CHANGED = 199;     // call parameter: the node table

// Layers.
constexpr int NOTIFY_LAYER_CREATED = 148;                  // call parameter: the layer
constexpr int NOTIFY_LAYER_DELETED = 149;                  // call parameter: the layer
// The stand-in's own codes (host/README.md): a layer was renamed (call
// parameter: a LayerNameChange), a layer got another parent layer (call
// parameter: the layer).
constexpr int NOTIFY_LAYER_RENAMED = 0x1100;
constexpr int NOTIFY_LAYER_PARENT_CHANGED = 0x1101;

// Object external-reference merges.
constexpr int NOTIFY_PRE_OBJECT_XREF_MERGE = 103;
constexpr int NOTIFY_POST_OBJECT_XREF_MERGE = 104;

// Modifiers.
constexpr int NOTIFY_PRE_MODIFIER_ADDED = 113;
constexpr int NOTIFY_POST_MODIFIER_ADDED = 114;
constexpr int NOTIFY_PRE_MODIFIER_DELETED = 115;
constexpr int NOTIFY_POST_MODIFIER_DELETED = 116;

// Named selection sets.
constexpr int NOTIFY_NAMED_SEL_SET_CREATED = 184;
constexpr int NOTIFY_NAMED_SEL_SET_DELETED = 185;
constexpr int NOTIFY_NAMED_SEL_SET_RENAMED = 188;

// Host events whose call parameter is a record led by an animatable; the
// plug-in refreshes that animatable's records at once (213) or marks them
// for a refresh at their next collect (214).
constexpr int NOTIFY_HOST_EVENT_213 = 213;
constexpr int NOTIFY_HOST_EVENT_214 = 214;

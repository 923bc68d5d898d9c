// Scene nodes the plug-in makes for its own bookkeeping while an operation
// runs (a save's holder and placeholder nodes, the temporary light that
// shows the light tracker), which it deletes again itself.
//
// Hazard: the host's node creation may fail after it added the node (a node
// notification handler throws); the caller never learns the node then, so
// CreateTemporaryNode deletes it again before the failure goes on.
#pragma once

class INode;
class Object;

// A new scene node for object, or the failure of its making with no node
// of object left in the scene.
INode* CreateTemporaryNode(Object* object);

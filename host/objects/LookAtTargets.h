// The target nodes of an object's nodes, made and taken when the object
// switches between free and targeted (SimpleCamera::SetType). Inside an
// active hold each step is undoable with the switch.
#pragma once

class ReferenceTarget;

// How far in front of its node a new target goes, along the node's -Z axis.
constexpr float kNewTargetDistance = 160.0f;

// Every scene node whose base object is object and that looks at no node
// gets a target node "<node name>.Target" (unique) kNewTargetDistance in
// front of it, and a LookAtControl looking at it that keeps the node's
// position.
void GiveTargetNodes(ReferenceTarget* object);

// Every scene node whose base object is object and whose transform
// controller is a LookAtControl gets a PRSControl holding the transform it
// has now; the node it looked at is deleted when that node is a look-at
// target (TargetObject), else left alone.
void TakeTargetNodes(ReferenceTarget* object);

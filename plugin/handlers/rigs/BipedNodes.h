// Node helpers of the biped records: a biped node's parent-relative position
// and rotation at time 0, read and set through the rig's master interface
// (reached from the node's transform controller). Used by RefAnimBip and
// RefAnimBipCtrl.
#pragma once

#include "core/Point3.h"
#include "core/Quat.h"

class Animatable;
class IBipMaster;
class INode;

// The master interface of a rig controller, or null.
IBipMaster* GetBipMaster(Animatable* control);
// The master interface of the node's transform controller, or null.
IBipMaster* GetNodeBipMaster(INode* node);

// (0, 0, 0) without a master interface; else the part's world position,
// relative to its parent node unless that is the scene root.
Point3 GetBipedLocalPosition(INode* node);
// The identity without a master interface or when the node is no part of
// the rig; else its world rotation times the inverse of its parent's.
Quat GetBipedLocalRotation(INode* node);
// Nothing without a master interface or while the mixer mode is on.
void SetBipedLocalPosition(INode* node, const Point3& p);
// Nothing without a master interface or while the mixer mode is on. Sets the
// world rotation without a key (animating is switched off around it), and
// once more corrected when the node's world rotation does not follow.
void SetBipedLocalRotation(INode* node, const Quat& q);

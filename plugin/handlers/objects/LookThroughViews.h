// What the camera and light records share about the node that carries their
// object: its LookAt target and the viewports that look through it. Called
// by RefAnimCam and RefAnimStdLight.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

#include <optional>

class Animatable;
class INode;
class RefAnim;
class ViewExp;

// The node of record's RefNode when its base object is record's tracked
// object, else null.
INode* CarryingNode(RefAnim& record);
// The node of record's RefNode when its base object is object, else null.
INode* NodeCarrying(RefAnim& record, Animatable* object);

// The node that node's LookAtControl (Class_ID (0x2006, 0)) looks at, or
// null when node has none or looks at nothing.
INode* LookAtTargetOf(INode* node);

// The name a target goes by: its RefNode's record name, else its own.
MSTR TargetNameOf(INode* target);

// The held target name follows one change message of the tracked object: a
// target found while no name is held becomes the held name (a target that
// no record holds yet joins the reference through the helper, once); a name
// held while no target is found is taken off the helper's list of nodes to
// delete and dropped. After either, the object tells its dependents that
// its structure changed.
void TrackTarget(RefAnim& record, std::optional<MSTR>& name);

// Which views look through a node (the camera's or the light's).
enum class ViewKind { Camera, Spot };

// The node viewport i looks through as that kind of view, or null.
INode* ViewNode(int i, ViewKind kind);
// Makes viewport i look through node.
void SetViewNode(int i, ViewKind kind, INode* node);

// The viewport check of a collect: with the carrying node, mask := the
// viewports that look through it (Modified, undoable, when any does);
// without it, the bits of viewports that look through some node of the kind
// are cleared.
void CollectViewports(RefAnim& record, BYTE& mask, ViewKind kind);
// Puts the masked viewports back onto the carrying node of object.
void ApplyViewports(RefAnim& record, BYTE mask, ViewKind kind, Animatable* object);

constexpr int kViewportCount = 4;

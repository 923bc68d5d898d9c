// A merged node's modifier stacks as the modifier records see them: the
// object-space levels (the derived objects from the node's object reference
// down), the world-space derived object, modifier counts, and the carriers
// that keep a local modifier with its local data alive while the node is away.
// Used by the RefNode's monitoring, re-apply and shared-stack code.
#pragma once

#include "util/InlinePtrTable.h"

class INode;
class IDerivedObject;
class ModContext;
class Modifier;
class Object;
class ReferenceTarget;

// obj as a derived object (SuperClassID 2), or null.
IDerivedObject* AsDerivedObject(ReferenceTarget* obj);
// A stack's derived objects, top first. Asked several times for every edited
// node a reload updates, and a stack seldom has more than a few levels: those
// stay in the table itself.
using DerivedLevels = InlinePtrTable<IDerivedObject, 4>;
// The derived objects from the node's object reference down, top first.
DerivedLevels ObjectSpaceLevels(INode* node);
// The same from obj down.
DerivedLevels DerivedLevelsFrom(Object* obj);
// The number of modifiers of the derived objects from obj down.
int CountStackModifiers(Object* obj);
// The node's world-space modifier count (0 without its derived object).
int CountWorldSpaceModifiers(INode* node);
// A new object-space (or world-space) derived object over a new empty base
// object, holding mod at the top with mc (which the carrier then shares).
IDerivedObject* CreateModifierCarrier(Modifier* mod, ModContext* mc);
IDerivedObject* CreateWSModifierCarrier(Modifier* mod, ModContext* mc);

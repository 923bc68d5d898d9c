/*
 * Follows a stack through GetObjRef from one derived object to the next, to list its levels or
 * count their modifiers, and wraps a single modifier in a carrier of its own. The walks end at
 * null or at the first object that is not derived.
 */
#include "noderef/RefModifierStack.h"

#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "records/EmptyBaseObject.h"
#include "scene/INode.h"

IDerivedObject* AsDerivedObject(ReferenceTarget* obj) {
  return obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID ? static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT)) : nullptr;
}

DerivedLevels DerivedLevelsFrom(Object* obj) {
  DerivedLevels levels;
  for (IDerivedObject* d = AsDerivedObject(obj); d; d = AsDerivedObject(d->GetObjRef())) levels.Append(d);
  return levels;
}

DerivedLevels ObjectSpaceLevels(INode* node) { return node ? DerivedLevelsFrom(node->GetObjectRef()) : DerivedLevels{}; }

int CountStackModifiers(Object* obj) {
  // Counted along the chain: every node's record counts its stack when it
  // is made, and a list of the levels cost a block for a number.
  int count = 0;
  // Two levels with 2 and 3 modifiers give 5; an obj that is not a derived object gives 0.
  for (IDerivedObject* d = AsDerivedObject(obj); d; d = AsDerivedObject(d->GetObjRef())) count += d->NumModifiers();
  return count;
}

int CountWorldSpaceModifiers(INode* node) {
  IDerivedObject* ws = node ? node->GetWSMDerivedObject() : nullptr;
  return ws ? ws->NumModifiers() : 0;
}

namespace {

IDerivedObject* MakeCarrier(IDerivedObject* carrier, Modifier* mod, ModContext* mc) {
  // The carrier is new and empty, so index 0 makes mod its only modifier, the one StandInModifier
  // reads back.
  carrier->AddModifier(mod, mc, 0);
  return carrier;
}

} // namespace

IDerivedObject* CreateModifierCarrier(Modifier* mod, ModContext* mc) {
  return MakeCarrier(CreateDerivedObject(new EmptyBaseObject), mod, mc);
}

IDerivedObject* CreateWSModifierCarrier(Modifier* mod, ModContext* mc) {
  return MakeCarrier(CreateWSDerivedObject(new EmptyBaseObject), mod, mc);
}

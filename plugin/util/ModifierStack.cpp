/*
 * Walks the chain of derived objects that hold modifiers, to replace the object at its end or to
 * find one modifier's holder.
 */
#include "util/ModifierStack.h"

#include "noderef/RefModifierStack.h"
#include "objects/IDerivedObject.h"
#include "scene/INode.h"

namespace {

IDerivedObject* AsDerivedObject(Object* object) {
  return object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID ? static_cast<IDerivedObject*>(object->GetInterface(I_DERIVEDOBJECT)) : nullptr;
}

} // namespace

void SetBaseObject(INode* node, Object* object) {
  if (!node) return;
  IDerivedObject* innermost = nullptr;
  for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d; d = AsDerivedObject(d->GetObjRef()))
    innermost = d;
  if (innermost) innermost->ReferenceObject(object);
  else node->SetObjectRef(object);
}

void ResolveModifierIndex(IDerivedObject*& derivedObject, int& index) {
  const DerivedLevels chain = DerivedLevelsFrom(derivedObject);
  derivedObject = nullptr;
  // Works upward from the innermost level, taking off each level's count. With 2 modifiers in the
  // top level and 3 below, index 4 leaves 1 after the lower level and becomes 2 - 1 - 1 = 0 in the
  // top one.
  for (int level = chain.Count() - 1; level >= 0; --level) {
    const int count = chain[level]->NumModifiers();
    if (index < count) {
      derivedObject = chain[level];
      index = count - index - 1;
      return;
    }
    index -= count;
  }
}

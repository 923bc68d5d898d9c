#include "util/ModifierStack.h"

#include "objects/IDerivedObject.h"
#include "scene/INode.h"

#include <vector>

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
  std::vector<IDerivedObject*> chain;
  for (IDerivedObject* d = derivedObject; d; d = AsDerivedObject(d->GetObjRef())) chain.push_back(d);
  derivedObject = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int count = (*it)->NumModifiers();
    if (index < count) {
      derivedObject = *it;
      index = count - index - 1;
      return;
    }
    index -= count;
  }
}

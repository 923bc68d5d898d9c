/*
 * Wraps node creation with a clean-up that rethrows the original failure.
 */
#include "util/TemporaryNode.h"

#include "objects/Object.h"
#include "scene/INode.h"
#include "scene/Interface.h"

INode* CreateTemporaryNode(Object* object) {
  Interface* ip = GetCOREInterface();
  try {
    return ip->CreateObjectNode(object);
  } catch (...) {
    // The failed call returned no pointer, so the node is looked for among the object's dependents
    // and deleted only after that walk has ended.
    INode* made = nullptr;
    for (ReferenceMaker* maker : object->Dependents()) {
      auto* node = dynamic_cast<INode*>(maker);
      if (node && node->GetObjectRef() == object && node->IsInScene()) made = node;
    }
    try {
      if (made) ip->DeleteNode(made);
    } catch (...) {
      // The first failure is the one the caller reports.
    }
    throw;
  }
}

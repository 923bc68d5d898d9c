/*
 * Marks a sample of a reference's merged nodes with local edits, then counts the marked nodes by
 * name suffix across the whole scene, so a caller can compare after a reload.
 */
#include "LocalEdits.h"

#include "helper/KelvaronsHelper.h"
#include "mtl/StdMtl.h"
#include "noderef/RefNode.h"
#include "objects/BendModifier.h"
#include "objects/IDerivedObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <string>

namespace LocalEdits {

void EditEveryTenth(KelvaronsHelper* helper) {
  auto* local = new StdMtl();
  local->SetName(L"LocalMaterial");
  // Slots 0, 10, 20 and so on: 1000 slots give at most 100 edits, as an empty slot is passed over,
  // not replaced.
  for (int i = 0; i < helper->refNodes.Count(); i += 10) {
    INode* node = helper->refNodes[i] ? helper->refNodes[i]->GetNode() : nullptr;
    if (!node) continue;
    node->SetName((std::wstring(node->GetName()) + L"_edited").c_str());
    node->SetWireColor(0x00FF8000);
    node->SetMtl(local);
    // Done before the bend is added, so the modifier switched off is one the node already had.
    if (auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef()); derived && derived->NumModifiers() > 0)
      derived->GetModifier(0)->DisableMod();
    GetCOREInterface()->AddModifier(*node, *new BendModifier());
  }
}

int EditedNodes() {
  int edited = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    const std::wstring name = node->GetName();
    if (name.ends_with(L"_edited")) ++edited;
    return true;
  });
  return edited;
}

} // namespace LocalEdits

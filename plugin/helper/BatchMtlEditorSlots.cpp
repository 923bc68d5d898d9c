// The batch's parking of the compact material editor's slots: a slot that
// shows a tracked material would otherwise keep the old material alive and
// on show through a reload. The holder node keeps the parked materials by
// reference, so a material replaced during the batch is followed and the
// replacement returns to the slot.
#include "helper/BatchBracket.h"

#include "mtl/MtlBase.h"
#include "mtl/MtlEditorSlots.h"
#include "plugins/CreateInstance.h"
#include "records/RefAnim.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "win/Interface7.h"

namespace {

constexpr Class_ID kStandardMaterialClass(2, 0);

// The "KVCMEHolder" node, by handle: a scene reset during the batch may have
// freed it.
ULONG holderNodeHandle = 0;

bool IsTracked(Animatable* anim) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(anim, records);
  return records.Count() > 0;
}

} // namespace

void BatchBracket::ParkMaterialEditorSlots() {
  if (!GetCOREInterface7()->IsCompactMtlEditorMode()) return;
  Interface* ip = GetCOREInterface();
  RefHolder* holder = nullptr;
  MtlBase* stand = nullptr;
  bool standTried = false;
  for (int slot = 0; slot < NUM_MTL_EDITOR_SLOTS; ++slot) {
    MtlBase* shown = ip->GetMtlSlot(slot);
    if (!shown || !IsTracked(shown)) continue;
    if (!holder) holder = new RefHolder(NUM_MTL_EDITOR_SLOTS);
    holder->ReplaceReference(slot, shown);
    if (!standTried) {
      standTried = true;
      stand = dynamic_cast<MtlBase*>(CreateInstance(MATERIAL_CLASS_ID, kStandardMaterialClass));
    }
    if (stand) ip->PutMtlToMtlEditor(stand, slot);
  }
  if (!holder) return;
  INode* node = ip->CreateObjectNode(holder);
  node->SetName(L"KVCMEHolder");
  holderNodeHandle = node->GetHandle();
}

void BatchBracket::RestoreMaterialEditorSlots() {
  if (!holderNodeHandle) return;
  Interface* ip = GetCOREInterface();
  INode* node = ip->GetINodeByHandle(holderNodeHandle);
  holderNodeHandle = 0;
  if (!node) return;
  const ULONG handle = node->GetHandle();
  // The holder node goes even when putting a slot back fails.
  const auto deleteHolder = [ip, handle] {
    if (INode* n = ip->GetINodeByHandle(handle)) ip->DeleteNode(n, FALSE);
  };
  try {
    Object* object = node->GetObjectRef();
    if (object && object->ClassID() == REFHOLDER_CLASS_ID && object->NumRefs() == NUM_MTL_EDITOR_SLOTS) {
      for (int slot = 0; slot < NUM_MTL_EDITOR_SLOTS; ++slot) {
        ReferenceTarget* held = object->GetReference(slot);
        if (!held) continue;
        const SClass_ID sclass = held->SuperClassID();
        if (sclass != MATERIAL_CLASS_ID && sclass != TEXMAP_CLASS_ID) continue;
        if (auto* mb = dynamic_cast<MtlBase*>(held)) ip->PutMtlToMtlEditor(mb, slot);
      }
    }
  } catch (...) {
    deleteHolder();
    throw;
  }
  deleteHolder();
}

#include "noderef/MaterialCaptureRestore.h"

#include "noderef/RefNode.h"

MaterialCaptureRestore::MaterialCaptureRestore(RefNode* record)
    : record_(Animatable::GetHandleByAnim(record)), captured_(record->material_) {}

RefNode* MaterialCaptureRestore::Record() const { return dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(record_)); }

void MaterialCaptureRestore::Restore(int) {
  // Undone after the slot and the override bit (it was put before them).
  RefNode* record = Record();
  if (record && !record->TestOverrideFlag(OverrideMaterial)) record->material_ = captured_;
}

void MaterialCaptureRestore::Redo() {
  if (RefNode* record = Record()) record->material_ = nullptr;
}

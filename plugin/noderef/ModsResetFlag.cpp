/*
 * Finds or adds a flag property that holds the operation stamp; a mark lapses by itself when the
 * stamp changes.
 */
#include "noderef/ModsResetFlag.h"

#include "records/RefBase.h"
#include "util/OperationState.h"

void MarkModsReset(Animatable* object) {
  if (!object) return;
  auto* flag = dynamic_cast<ModsResetFlag*>(FindAnimProperty(object, ModsResetFlag::kPropertyId));
  if (!flag) {
    flag = new ModsResetFlag;
    AddAnimProperty(object, flag);
  }
  // Set on a flag that was already there too, which renews a mark from an earlier operation.
  flag->stamp = GetOperationStamp();
}

bool IsMarkedModsReset(Animatable* object) {
  auto* flag = object ? dynamic_cast<ModsResetFlag*>(FindAnimProperty(object, ModsResetFlag::kPropertyId)) : nullptr;
  return flag && flag->stamp == GetOperationStamp();
}

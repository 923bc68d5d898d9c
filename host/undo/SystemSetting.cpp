/*
 * Only SYSSET_CLEAR_UNDO reaches theHold; the answer is 0 either way.
 */
#include "SystemSetting.h"

#include "Hold.h"

int GetSystemSetting(int id) {
  if (id == SYSSET_CLEAR_UNDO) theHold.ClearUndoBuffer();
  return 0;
}

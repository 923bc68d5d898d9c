/*
 * Asks for the undo clear by reading a system setting.
 */
#include "util/RefreshManagerClearUndo.h"

#include "ui/ManagerWindow.h"
#include "undo/SystemSetting.h"

void RefreshManagerClearUndo() {
  RefreshManagerIfVisible();
  GetSystemSetting(SYSSET_CLEAR_UNDO);
}

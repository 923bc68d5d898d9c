// The reference manager window as the rest of the plug-in reaches it: the
// script function that opens it, the refresh that follows scene changes, and
// the queries and closing of the core interface.
#pragma once

#include "script/ScriptValue.h"

// Rebuilds the window's list of references from the scene's helpers when the
// window exists and is visible; does nothing otherwise. Never fails.
void RefreshManagerIfVisible();

// The script function OpenKelvaronsManager. It takes no arguments: any
// argument raises the argument-count error naming it. The first call makes
// the window, as a child of the host's main window when there is one; every
// call shows it, brings it to the front and rebuilds its table. The window
// needs the host's QApplication; without one the call fails with a script
// error saying so.
ScriptValue OpenKelvaronsManager(ScriptArgs& args);

// Whether the manager window exists and is shown.
bool IsManagerVisible();
// Closes the Advanced Reset dialog when it exists and is shown.
void CloseAdvancedResetIfVisible();
// Closes the Advanced Reset dialog, then the manager window, each when it
// exists and is shown; nothing happens for windows that were never created.
void CloseManagerWindows();

// The core interface's main-window query: the native id of the Qt main
// window the host program shows. Kept apart from the recorded dialogs'
// parent (UIService::GetMainWindow, window id 1): Qt's ids of off-screen
// windows are small counters, so id 1 could name an unrelated Qt window.
#pragma once

#include "core/HostTypes.h"

// The main window's native id, or null when the host shows none (headless,
// and kvhost without --gui).
HWND GetMAXHWnd();
// Set by the host program once its main window exists; null when it goes.
void SetMAXHWnd(HWND window);

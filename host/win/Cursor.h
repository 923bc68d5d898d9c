// The mouse cursor, as plug-ins set it around long operations (the wait
// cursor). Headless there is no pointer to draw: the host keeps the cursor
// last set, and tests read it and the count of waits.
#pragma once

#include "WinUser.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// The system cursors LoadCursorW knows (its module argument is null).
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_WAIT MAKEINTRESOURCEW(32514)

// The system cursor named by a resource id; null for an unknown name or a
// non-null module (plug-ins carry no cursors here).
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// Makes cursor the current one and answers the one before (the arrow at start).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// How often the wait cursor was set since the start (a test's reading).
int GetWaitCursorCount();

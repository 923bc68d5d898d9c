// Whether the host runs as a network render server: a process started by the
// render queue to render the jobs sent to it, with nobody at its user
// interface. Plug-ins ask it to choose what they load for rendering.
#pragma once

#include "core/HostTypes.h"

// FALSE unless the process was switched to serving renders.
BOOL IsNetServer();
// Switches the process's mode; what starts the host as a render server (and
// tests that play one) sets it before any scene is opened.
void SetNetServer(BOOL on);

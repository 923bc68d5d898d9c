// What the plug-in reaches of the host's windows and editors: the Slate
// Material Editor's interface, Particle View windows (closed before scene
// operations that would leave them showing stale objects), and the active
// window's title.
#pragma once

#include "core/WStr.h"

class FPInterface;

// The core interface (0x36A243EE, 0x39B331D6) of the Slate Material Editor.
// A found interface is kept for the process; while there is none every call
// asks again.
FPInterface* GetSMEInterface();
// Destroys top-level windows titled "Particle View", one after another, until
// none is left or ten have been destroyed.
void CloseParticleView();
// The title of the process's active window, at most 254 characters.
MSTR GetActiveWindowTitle();

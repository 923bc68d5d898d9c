// Host notifications: process-wide events that plug-ins subscribe to with a
// handler and a parameter of their own, and that the host (or a plug-in)
// broadcasts with an optional call parameter.
//
// Registering and unregistering from inside a handler is safe: a handler
// removed during a broadcast is not called by it any more, and one added
// during a broadcast is first called by the next one. Broadcasts may nest.
#pragma once

#include "NotifyCodes.h"
#include "core/HostTypes.h"

struct NotifyInfo {
  int intcode;     // the broadcast code
  void* callParam; // what the broadcaster passed (null when nothing)
};

// A handler gets the parameter it was registered with and the broadcast's info.
using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);

// Adds proc with param for code; handlers of one code are called in the order
// they were registered. A second registration of the same (proc, param, code)
// is refused (FALSE), so a handler never runs twice for one event.
int RegisterNotification(NOTIFYPROC proc, void* param, int code);

// Removes the registration of (proc, param, code); FALSE when there was none.
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);

// Calls every handler registered for code, with a null call parameter or the
// one given.
void BroadcastNotification(int code);
void BroadcastNotification(int code, void* callParam);

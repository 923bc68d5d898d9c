// The file-opening flag: 1 while the host opens a scene file (from its file
// pre-open to its file post-open notification), 0 otherwise and before the
// first open. Notification handlers read it to tell a scene being opened from
// edits made by the user.
#pragma once

#include "notify/Notify.h"

int IsFileOpening();

// Start-up handler (registered by LibInitialize): registers OnFilePreOpen and
// OnFilePostOpen, which stay registered for the life of the process.
void OnSystemStartup(void* param, NotifyInfo* info);
void OnFilePreOpen(void* param, NotifyInfo* info);
void OnFilePostOpen(void* param, NotifyInfo* info);

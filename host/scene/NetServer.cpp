/*
 * Keeps one process-wide flag that starts FALSE and is stored as exactly TRUE or FALSE.
 */
#include "NetServer.h"

namespace {

BOOL netServer = FALSE;

} // namespace

BOOL IsNetServer() { return netServer; }

void SetNetServer(BOOL on) { netServer = on ? TRUE : FALSE; }

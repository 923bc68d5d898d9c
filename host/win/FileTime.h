// FILETIME: a file's time stamp as the host's file system reports it, in two
// 32-bit halves (100-nanosecond intervals since 1601-01-01 UTC).
#pragma once

#include "core/HostTypes.h"

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

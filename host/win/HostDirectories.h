// The host's numbered folders, as the core interface's directory query hands
// them out. Only the host's own temporary folder is known here.
#pragma once

#include "core/HostTypes.h"

// The host's temporary folder, where plug-ins put exchange files.
constexpr int APP_TEMP_DIR = 29;

// The folder, without a trailing separator; created on the first query. Null
// for a number the host does not know. The text stays valid for the process.
const MCHAR* GetHostDirectory(int which);

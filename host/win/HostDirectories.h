// The host's numbered folders, as the core interface's directory query hands
// them out. Known here: the install root and the host's temporary folder.
#pragma once

#include "core/HostTypes.h"

// The host's temporary folder, where plug-ins put exchange files.
constexpr int APP_TEMP_DIR = 29;
// The folder the host is installed in, ending with a separator; empty until
// the host program sets it (kvhost: its own folder).
constexpr int APP_INSTALL_DIR = 20;

void SetInstallDirectory(const MCHAR* folder);

// The folder (the temporary one without a trailing separator, created on
// the first query). Null for a number the host does not know. The text stays
// valid until the folder is set again.
const MCHAR* GetHostDirectory(int which);

// The host's numbered folders, as the core interface's directory query hands
// them out: the install root and the host's temporary folder (the work
// folder); kvhost --work-dir and the script query getDir #temp reach it too.
#pragma once

#include "core/HostTypes.h"

#include <string>

// The host's temporary folder, where plug-ins put exchange files.
constexpr int APP_TEMP_DIR = 29;
// The folder the host is installed in, ending with a separator; empty until
// the host program sets it (kvhost: its own folder).
constexpr int APP_INSTALL_DIR = 20;

void SetInstallDirectory(const MCHAR* folder);

// The folder, without a trailing separator. Null for a number the host does
// not know. The work folder belongs to this process alone: unless one was set,
// the first query makes a new folder under the system's temporary folder,
// which is removed with everything in it when the process ends. The text stays
// valid until SetHostWorkFolder.
const MCHAR* GetHostDirectory(int which);

// Makes folder (created when missing, made absolute) the work folder from now
// on; a folder set this way is the caller's and stays when the process ends.
// A work folder the host made before is removed at once. Answers false, and
// changes nothing, when the folder cannot be made.
bool SetHostWorkFolder(const std::wstring& folder);

// The user settings the core owns, kept in the host's INI file through the
// primitives of IniSettings.h, and whether the plug-in may show dialogs.
#pragma once

#include "core/HostTypes.h"

// Whether operations print their phase times to the listener (key PrintTimes).
// Read from the INI file once per session and then served from a cache, so a
// hand edit of the file is only seen in the next session; an absent key is
// written as 0. SetPrintTimes updates the cache and the file at once and
// passes any integer through unchanged.
int GetPrintTimes();
void SetPrintTimes(int state);

// TRUE unless HideDuplicatedNamesWarning holds a non-zero number.
BOOL ShowDuplicatedNamesWarning();
// Writes HideDuplicatedNamesWarning as 1 to hide, 0 to show.
void SetShowDuplicatedNamesWarning(BOOL show);

// MergeForNetworkRender as a number: 0 when absent, empty, negative or not a
// number; positive means on.
int ReadMergeForNetworkRender();
// Writes "1" for a non-zero state, else "0".
void WriteMergeForNetworkRender(int state);

// TRUE unless the host is in quiet mode. Ask it before any message box.
BOOL CanShowDialogs();

// Cutting paths into folder and base name, and telling whether a path lies in
// one of the temporary folders (the host's own or the system's), where merged
// saves for network rendering go. "\" and "/" both separate folders;
// comparisons are exact and case-sensitive.
#pragma once

#include "core/WStr.h"

// The file name (the part after the last separator, the whole path without
// one) up to its first "."; C:\a\scene.v2.max gives "scene". A file name
// without "." after a folder is given whole; a bare name without folder and
// without "." gives "".
WStr GetFileBaseName(const WStr& path);
// The path up to, not including, its last separator; the whole path without one.
WStr GetFolderOfPath(const WStr& path);

// The host's temporary folder (its directory 29) followed by a separator.
// Exchange files for other programs go there.
WStr GetWorkFolder();
// The system's temporary folder as GetTempPathW gives it (ending with a
// separator).
WStr GetSystemTempFolder();
// Whether path starts with the system's or the host's temporary folder.
bool IsPathInTempFolders(const WStr& path);
// The same test as IsPathInTempFolders.
bool IsTempPath(const WStr& path);

// Whether text is at least as long as prefix and begins with it; an empty
// prefix gives true.
bool StartsWith(const WStr& text, const WStr& prefix);

// The folder a test writes its files in: the host's work folder of the test's
// process. Each process has a folder of its own, removed when it ends, so
// tests that run at once (parallel CTest runs, two checkouts tested side by
// side) never share a file, whatever names they give their files.
#pragma once

#include "win/HostDirectories.h"
#include "win/HostPaths.h"

#include <filesystem>

inline std::filesystem::path TestFolder() { return ToNativePath(GetHostDirectory(APP_TEMP_DIR)); }

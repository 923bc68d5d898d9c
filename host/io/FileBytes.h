// Whole-file reads and writes for the scene-file commands. A write goes to
// a new file beside the target first and is renamed over it only once every
// byte is on disk, so a failed save never leaves a half-written scene file.
#pragma once

#include "core/HostTypes.h"

#include <string>
#include <vector>

// The bytes of the file at path. Throws MAXException (what: the system's
// reason, where: the path) when it cannot be read.
std::vector<BYTE> ReadFileBytes(const std::wstring& path);

// Replaces the file at path with bytes. Throws MAXException when it cannot;
// the file at path is then left as it was.
void WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes);

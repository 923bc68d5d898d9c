// The path of the scene file that is open, as the file commands keep it:
// set by a scene load or save that succeeded, made absolute and normal (no
// "." or ".." parts), emptied by a reset or a new scene. Merges leave it.
// Interface::GetCurFilePath answers it.
#pragma once

#include <string>

void SetCurFilePath(const std::wstring& path);

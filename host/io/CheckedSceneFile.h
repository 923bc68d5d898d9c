// The scene file that the merge check (Interface::CanMergeFile) read and
// parsed, kept for the merge that usually follows it at once: a reload
// checks its file before it unloads, then merges the same file. The merge
// takes the kept parse only when the file still holds, byte for byte, what
// the check read; otherwise it reads and parses anew. At most one file is
// kept, and only until the next check or merge, whichever comes first.
#pragma once

#include "FileBytes.h"
#include "SceneFileImage.h"

#include <string>

// A scene file's bytes with the image parsed from them.
struct SceneFileRead {
  FileContents bytes;
  SceneFileImage image;
};

// Reads and parses the file at path and keeps both in place of what was
// kept. Throws MAXException as ReadFileBytes and SceneFileImage::Parse do;
// nothing is kept then.
void CheckAndKeepSceneFile(const std::wstring& path);

// Reads and parses the file at path for a merge: the kept read when the file
// holds its bytes still, else a new one. Nothing stays kept. Throws as
// CheckAndKeepSceneFile does.
SceneFileRead ReadSceneFileToMerge(const std::wstring& path);

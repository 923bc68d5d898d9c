// BenchSession: the session every benchmark runs in. The plug-in attached
// and initialised with its classes in the class directory, quiet mode on (no
// dialog waits), the host's INI file and the generated scene files in a
// temporary folder.
#pragma once

#include <filesystem>

namespace BenchSession {

// Attaches and initialises the plug-in and prepares the folder; later calls
// do nothing.
void Start();
// The temporary folder of this run.
const std::filesystem::path& Folder();
// As a user's reset: an empty scene, library and undo buffer.
void ResetScene();

} // namespace BenchSession

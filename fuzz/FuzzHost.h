// The host as every fuzz target sees it: the plug-in linked into the target
// attached through the loader (so scene files holding records read back
// through the record classes), a private folder for the files a run writes,
// and the tidying between two inputs that keeps memory flat over millions of
// runs (the undo buffer, the host log, the listener and the UI record all
// keep what they are given until cleared).
#pragma once

#include "core/HostTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace FuzzHost {

// Makes the private folder (under $TMPDIR) and points the host's temporary
// folder and INI file into it. The working folder stays: libFuzzer reads the
// corpus folders named on the command line after this.
void Start();

// Attaches the plug-in linked into the program through the host's loader
// (FuzzPlugin.cpp; only the targets that read the plug-in's classes link
// it). Aborts when that fails: a fuzzer without its classes tests nothing.
void AttachPlugin();

// The private folder; every file a target writes lies in it.
const std::filesystem::path& Folder();

// Empties the scene, the undo buffer and the host's records of messages.
void Tidy();

// Writes bytes to name in the private folder and answers its host path.
std::wstring WriteFile(const char* name, const std::uint8_t* data, std::size_t size);

// One line per scene node: name, parent, handle and what it references.
// Equal snapshots mean a failed read left the scene alone.
std::vector<std::wstring> Snapshot();

// Reports a broken promise of the code under test and aborts, so that the
// fuzzer keeps the input.
[[noreturn]] void Fault(const std::wstring& what);

} // namespace FuzzHost

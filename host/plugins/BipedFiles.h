// The exchange files of the stand-in's biped rig, in a small format of the
// stand-in's own (host/README.md, "Biped rig"): the animation file (every
// part's keys) and the mixer file (the clips). Readers take the whole file
// and check it all before answering; writers replace the whole file through
// the host's whole-file writes (io/FileBytes.h), so a failed write leaves the
// file that was there.
#pragma once

#include "BipedKeys.h"

#include <string>
#include <vector>

// The keys of one slot of one part: (id, link) and the slot (the body's
// track, else 0).
struct BipFileEntry {
  int id = 0;
  int link = 0;
  int slot = 0;
  BipedKeys::Slot keys;
};

bool WriteBipFile(const std::wstring& path, const std::vector<BipFileEntry>& entries);
// False, with entries untouched, for a missing, empty or malformed file.
bool ReadBipFile(const std::wstring& path, std::vector<BipFileEntry>& entries);

bool WriteMixFile(const std::wstring& path, const std::vector<std::wstring>& clips);
// False, with clips untouched, for a missing, empty or malformed file.
bool ReadMixFile(const std::wstring& path, std::vector<std::wstring>& clips);

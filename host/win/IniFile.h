// INI files on disk: sections of key=value lines, names compared without
// regard to case. A write keeps every other line of the file (comments
// included), writes UTF-8 (files read may also be UTF-16 with a byte-order
// mark), creates the file and its folder when missing, and replaces the
// file in one rename so a failed write never leaves half a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace IniFile {

// The value, or nothing when the file, section or key is absent.
std::optional<std::wstring> GetValue(const std::wstring& path, const std::wstring& section, const std::wstring& key);
// Answers false when the file cannot be written, or when a name or the
// value holds a line break (or a name holds "=", "[" or "]"), which would
// change the file's other entries. A file that exists but cannot be read is
// never replaced.
bool SetValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
              const std::wstring& value);
std::vector<std::wstring> GetSections(const std::wstring& path);
std::vector<std::wstring> GetKeys(const std::wstring& path, const std::wstring& section);

} // namespace IniFile

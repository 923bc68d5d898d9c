// Folders and files of the host: its INI file and the temporary folder.
#pragma once

#include "core/HostTypes.h"

#include <filesystem>
#include <string>

// The host's INI file: by default kvhost/kvhost.ini in the user's config
// folder ($XDG_CONFIG_HOME, else ~/.config); kvhost --ini and tests set it.
std::wstring GetMaxIniFilePath();
void SetMaxIniFilePath(const std::wstring& path);

// The temporary folder ($TMPDIR, else /tmp), ending with a slash.
std::wstring GetTempFolder();
// Win32 form: copies the temporary folder into buffer; answers its length,
// or the size needed (with the terminating zero) when the buffer is too small.
DWORD GetTempPathW(DWORD size, wchar_t* buffer);

// Host paths are wide strings; the file system takes UTF-8 bytes.
std::filesystem::path ToNativePath(const std::wstring& path);
std::wstring FromNativePath(const std::filesystem::path& path);

// The Win32 file calls plug-ins use to look at files on disk: opening a file
// to read its time stamps (CreateFileW, GetFileTime, CloseHandle), comparing
// time stamps (CompareFileTime) and asking whether a path exists
// (PathFileExistsW); and reading and writing a file's bytes whole
// (CreateFileW with CREATE_ALWAYS, GetFileSizeEx, ReadFile, WriteFile). Every answer comes from the real file system at the
// moment of the call, so a change made in between (a save, a touch) shows.
#pragma once

#include "FileTime.h"
#include "core/HostTypes.h"

#include <cstdint>

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

// Opens the file at path (host path, "/" or "\") for reading and/or writing
// as access says: OPEN_EXISTING the file that is there, CREATE_ALWAYS a new
// empty file (an existing one is emptied). Share modes, security, flags and
// template change nothing (the file system has no sharing modes).
// INVALID_HANDLE_VALUE when the file cannot be opened or made, is a folder,
// or another disposition is asked for.
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD shareMode, void* security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// The open file's times as the file system has them now: creation (the
// file's status-change time: the file system keeps no creation time), last
// access and last write; null pointers are skipped. FALSE for a bad handle.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// The open file's length in bytes; FALSE for a bad handle.
BOOL GetFileSizeEx(HANDLE file, long long* size);
// Reads up to toRead bytes at the file position into buffer; *read gets the
// count (0 at the end of the file). FALSE for a bad handle or a failed read,
// with *read 0. A fault armed at FaultInjection's FileRead site makes the
// call fail that way.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
// Writes toWrite bytes at the file position; *written gets the count. FALSE
// for a bad handle or a failed write.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
// Closes a handle of CreateFileW; FALSE for a bad handle.
BOOL CloseHandle(HANDLE handle);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// Whether a file or folder exists at path.
BOOL PathFileExistsW(const wchar_t* path);

/*
 * Carries out the Win32 file calls on POSIX descriptors. CreateFileW opens the file and hands out
 * a heap-allocated OpenFile as the handle; the time, size, read and write calls cast it back and
 * use its descriptor, and CloseHandle closes and frees it. Reads and writes move the descriptor's
 * one file position, so a call continues where the last one stopped.
 */
#include "FileApi.h"

#include "HostPaths.h"
#include "fault/FaultInjection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// What a handle stands for: the open file descriptor.
struct OpenFile {
  int fd;
};

// A backslash is an ordinary character in a POSIX file name, so it must become a slash before the
// path reaches the system. path must not be null.
std::wstring Slashed(const wchar_t* path) {
  std::wstring text = path;
  for (wchar_t& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

// 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME ToFileTime(const timespec& ts) {
  constexpr unsigned long long kEpochDifference = 11644473600ULL; // seconds from 1601 to 1970
  // 1970-01-01 gives 11644473600 * 10000000 = 116444736000000000 ticks. Nanoseconds are cut to
  // whole steps of 100: 250 ns add 2.
  const unsigned long long ticks = (static_cast<unsigned long long>(ts.tv_sec) + kEpochDifference) * 10000000ULL +
                                   static_cast<unsigned long long>(ts.tv_nsec) / 100ULL;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFULL), static_cast<DWORD>(ticks >> 32)};
}

} // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD /*shareMode*/, void* /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!path || (creationDisposition != OPEN_EXISTING && creationDisposition != CREATE_ALWAYS))
    return INVALID_HANDLE_VALUE;
  const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
  // Access with neither generic flag still opens for reading, which is enough to ask for time
  // stamps.
  int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (creationDisposition == CREATE_ALWAYS) mode |= O_CREAT | O_TRUNC;
  const int fd = ::open(ToNativePath(Slashed(path)).c_str(), mode | O_CLOEXEC, 0644);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  // Opening a folder for reading succeeds on POSIX, so the kind is checked on the descriptor,
  // which must be closed again on refusal.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return new OpenFile{fd};
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  if (!file || file == INVALID_HANDLE_VALUE) return FALSE;
  struct stat st;
  if (::fstat(static_cast<OpenFile*>(file)->fd, &st) != 0) return FALSE;
  if (creation) *creation = ToFileTime(st.st_ctim);
  if (lastAccess) *lastAccess = ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = ToFileTime(st.st_mtim);
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, long long* size) {
  if (!file || file == INVALID_HANDLE_VALUE || !size) return FALSE;
  struct stat st;
  if (::fstat(static_cast<OpenFile*>(file)->fd, &st) != 0) return FALSE;
  *size = static_cast<long long>(st.st_size);
  return TRUE;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* /*overlapped*/) {
  if (read) *read = 0;
  if (!file || file == INVALID_HANDLE_VALUE || (!buffer && toRead > 0)) return FALSE;
  if (FaultInjection::Fails(FaultInjection::Site::FileRead)) return FALSE;
  DWORD done = 0;
  // One read may bring fewer bytes than asked for, so it repeats until toRead is reached or 0
  // marks the end: asking 100 bytes of a 30-byte file answers TRUE with *read 30.
  while (done < toRead) {
    const ssize_t n = ::read(static_cast<OpenFile*>(file)->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0) return FALSE;
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* /*overlapped*/) {
  if (written) *written = 0;
  if (!file || file == INVALID_HANDLE_VALUE || (!buffer && toWrite > 0)) return FALSE;
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n =
        ::write(static_cast<OpenFile*>(file)->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    // Bytes of earlier rounds are already in the file then, but *written stays 0.
    if (n <= 0) return FALSE;
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
  auto* file = static_cast<OpenFile*>(handle);
  ::close(file->fd);
  // The handle dangles from here on and must not be used or closed again.
  delete file;
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const auto value = [](const FILETIME* t) {
    return static_cast<unsigned long long>(t->dwHighDateTime) << 32 | t->dwLowDateTime;
  };
  const unsigned long long x = value(a), y = value(b);
  // Compared rather than subtracted, since a 64-bit difference need not fit a LONG.
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL PathFileExistsW(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  std::error_code ec;
  // With ec a failed lookup answers FALSE instead of throwing.
  return std::filesystem::exists(ToNativePath(Slashed(path)), ec) ? TRUE : FALSE;
}

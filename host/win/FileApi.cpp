#include "FileApi.h"

#include "HostPaths.h"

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

std::wstring Slashed(const wchar_t* path) {
  std::wstring text = path;
  for (wchar_t& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

// 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME ToFileTime(const timespec& ts) {
  constexpr unsigned long long kEpochDifference = 11644473600ULL; // seconds from 1601 to 1970
  const unsigned long long ticks = (static_cast<unsigned long long>(ts.tv_sec) + kEpochDifference) * 10000000ULL +
                                   static_cast<unsigned long long>(ts.tv_nsec) / 100ULL;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFULL), static_cast<DWORD>(ticks >> 32)};
}

} // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD /*shareMode*/, void* /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!path || creationDisposition != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
  const int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  const int fd = ::open(ToNativePath(Slashed(path)).c_str(), mode | O_CLOEXEC);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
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

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
  auto* file = static_cast<OpenFile*>(handle);
  ::close(file->fd);
  delete file;
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const auto value = [](const FILETIME* t) {
    return static_cast<unsigned long long>(t->dwHighDateTime) << 32 | t->dwLowDateTime;
  };
  const unsigned long long x = value(a), y = value(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL PathFileExistsW(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  std::error_code ec;
  return std::filesystem::exists(ToNativePath(Slashed(path)), ec) ? TRUE : FALSE;
}

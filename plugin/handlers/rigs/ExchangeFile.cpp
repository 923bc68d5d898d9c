/*
 * Moves a whole file between disk and memory in one ReadFile or WriteFile call, with a scope guard
 * that closes the handle on each return path. A read first empties the caller's result and hands
 * the buffer over only once the full length has arrived, so the caller gets the complete content
 * or none. Building the path is a separate step, and its result can go to either direction.
 */
#include "handlers/rigs/ExchangeFile.h"

#include "entry/Resources.h"
#include "util/PathUtils.h"
#include "win/FileApi.h"

#include <climits>
#include <new>

namespace {

// Closes the handle when the read or write ends, whichever way.
class FileHandle {
public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  // Copying is barred because two owners would close the same handle twice.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return h_; }
  bool IsOpen() const { return h_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE h_;
};

} // namespace

// No separator is put between folder and name, so one of the two has to bring it. A null string
// leaves the bare folder path.
WStr ExchangeFilePath(int id) {
  WStr path = GetWorkFolder();
  if (const MCHAR* name = GetString(id)) path += name;
  return path;
}

ExchangeRead ReadExchangeFile(const WStr& path, ExchangeBytes& bytes) {
  bytes = ExchangeBytes();
  // Sharing for write lets the open succeed while another program still holds the file open for
  // writing.
  FileHandle file(CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  long long length = 0;
  if (!file.IsOpen() || !GetFileSizeEx(file.Get(), &length)) return ExchangeRead::CannotOpen;
  // The record keeps a 32-bit size: a longer file cannot be held.
  if (length < 0 || length > INT_MAX) return ExchangeRead::NoMemory;
  // Ok therefore does not promise a non-null buffer; callers go by the size.
  if (length == 0) return ExchangeRead::Ok;
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[static_cast<std::size_t>(length)]);
  if (!data) return ExchangeRead::NoMemory;
  DWORD read = 0;
  // ReadFile can succeed with fewer bytes than asked, for instance when the file shrank after its
  // length was taken: length 10 with 6 read gives ShortRead, and the local buffer is freed.
  if (!ReadFile(file.Get(), data.get(), static_cast<DWORD>(length), &read, nullptr) ||
      read != static_cast<DWORD>(length))
    return ExchangeRead::ShortRead;
  bytes.data = std::move(data);
  bytes.size = static_cast<int>(length);
  return ExchangeRead::Ok;
}

bool WriteExchangeFile(const WStr& path, const BYTE* data, int size) {
  // CREATE_ALWAYS empties an existing file at once, so a write that fails later does not leave the
  // old content behind.
  FileHandle file(CreateFileW(path.data(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return false;
  DWORD written = 0;
  // The open has already made the file empty, so nothing is left to write and data may be null
  // here.
  if (size <= 0) return true;
  return WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr) &&
         written == static_cast<DWORD>(size);
}

#include "FileBytes.h"

#include "core/MaxException.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path NativePath(const std::wstring& path) { return std::filesystem::path(WStr(path).ToUTF8()); }

[[noreturn]] void Fail(const wchar_t* what, const std::wstring& path, int err) {
  throw MAXException(WStr(FormatWide(L"%ls \"%ls\": %hs", what, path.c_str(), std::strerror(err))), 0);
}

// The largest block a dropped FileContents left, kept for the next read.
// Freed, a block of tens of megabytes may go back to the system or stay in
// the allocator's pool, as what else was freed before decides; one taken
// fresh from the system faults in every page as the read fills it, which
// costs a large read several times its copy. Used on the main thread only,
// where the file commands run.
struct KeptBlock {
  std::unique_ptr<BYTE[]> data;
  std::size_t capacity = 0;
};

KeptBlock& Kept() {
  static KeptBlock kept;
  return kept;
}

// A block for at least n bytes: the kept one when it fits. A kept block more
// than four times n is let go, so that a run of small files after a large
// one does not hold the large one's memory.
KeptBlock TakeBlock(std::size_t n) {
  KeptBlock& kept = Kept();
  if (kept.capacity >= n && kept.capacity / 4 <= n) return std::exchange(kept, {});
  kept = {};
  // Default-initialised: not zeroed.
  return {std::unique_ptr<BYTE[]>(new BYTE[n]), n};
}

} // namespace

FileContents::FileContents(FileContents&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileContents& FileContents::operator=(FileContents&& other) noexcept {
  if (this == &other) return *this;
  Release();
  data_ = std::move(other.data_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

FileContents::~FileContents() { Release(); }

void FileContents::Release() {
  KeptBlock& kept = Kept();
  if (data_ && capacity_ >= kept.capacity) kept = {std::move(data_), capacity_};
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}

void FileContents::Reserve(std::size_t n) {
  if (n <= capacity_) return;
  KeptBlock grown = TakeBlock(n);
  if (size_) std::memcpy(grown.data.get(), data_.get(), size_);
  data_ = std::move(grown.data);
  capacity_ = grown.capacity;
}

FileContents ReadFileBytes(const std::wstring& path) {
  std::FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) Fail(L"Cannot open scene file", path, errno);
  // Sized once from the file's length and read straight in: a scene file of
  // megabytes gathered in growing steps is copied several times over, each
  // time into fresh memory.
  FileContents bytes;
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.Reserve(static_cast<std::size_t>(st.st_size));
    bytes.size_ = std::fread(bytes.data(), 1, bytes.capacity_, f);
  }
  // What the length did not tell: a file that grew meanwhile, or one whose
  // length is not known.
  BYTE buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.capacity_ - bytes.size_ < n) bytes.Reserve(std::max(2 * bytes.capacity_, bytes.size_ + n));
    std::memcpy(bytes.data() + bytes.size_, buf, n);
    bytes.size_ += n;
  }
  const int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (err) Fail(L"Cannot read scene file", path, err);
  return bytes;
}

bool FileHoldsBytes(const std::wstring& path, std::span<const BYTE> bytes) {
  // Quarter-megabyte pieces: few calls into the system for a scene file of
  // tens of megabytes, while a piece and the bytes it is compared with still
  // fit the core's own cache together. A smaller file takes one piece of its
  // size and a byte more, which tells a longer file too.
  const std::size_t piece = std::min(std::size_t(1) << 18, bytes.size() + 1);
  const std::unique_ptr<BYTE[]> buf(new BYTE[piece]);
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A regular file of another length differs without a read.
  struct stat st {};
  bool same = !(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) != bytes.size());
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::read(fd, buf.get(), piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end, or an error: the same only at the end of bytes.
      same = n == 0 && at == bytes.size();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    same = bytes.size() - at >= got && std::memcmp(buf.get(), bytes.data() + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same;
}

FileReplacement::FileReplacement(const std::wstring& path)
    : path_(path), target_(NativePath(path)), temp_(target_) {
  temp_ += ".saving." + std::to_string(::getpid());
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(errno);
}

FileReplacement::~FileReplacement() {
  if (fd_ < 0) return;
  ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void FileReplacement::Fail(int err) const { ::Fail(L"Cannot write scene file", path_, err ? err : EIO); }

void FileReplacement::Append(std::span<const BYTE> bytes) {
  Patch(size_, bytes);
  size_ += bytes.size();
}

void FileReplacement::Patch(std::size_t offset, std::span<const BYTE> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::size_t>(n);
  }
}

void FileReplacement::Commit() {
  if (::fsync(fd_) != 0) Fail(errno);
  const int closed = ::close(fd_);
  const int err = closed == 0 ? 0 : errno;
  fd_ = -1;
  std::error_code ec;
  if (!err) std::filesystem::rename(temp_, target_, ec);
  if (err || ec) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
    Fail(err ? err : ec.value());
  }
}

void WriteFileBytes(const std::wstring& path, std::span<const BYTE> bytes) {
  FileReplacement file(path);
  file.Append(bytes);
  file.Commit();
}

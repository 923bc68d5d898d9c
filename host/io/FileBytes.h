// Whole-file reads and writes for the scene-file commands. A write goes to
// a new file beside the target first and is renamed over it only once every
// byte is on disk, so a failed save never leaves a half-written scene file.
#pragma once

#include "core/HostTypes.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

// A file replaced whole or not at all, written as it is made: bytes go to a
// new file beside the target, which is renamed over the target by Commit.
// Dropped without Commit (an error, an exception on the way), the new file
// is removed and the target is left as it was. Every failure throws
// MAXException with the system's reason and the path.
class FileReplacement {
public:
  explicit FileReplacement(const std::wstring& path);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Appends bytes at the end of the file.
  void Append(std::span<const BYTE> bytes);
  // Overwrites bytes already appended, offset bytes from the file's start.
  void Patch(std::size_t offset, std::span<const BYTE> bytes);
  // Puts every byte on disk and the file in the target's place.
  void Commit();

private:
  [[noreturn]] void Fail(int err) const;

  std::wstring path_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

// A file's bytes as ReadFileBytes read them, in one block that the read
// alone fills: a scene file is megabytes, and a block zeroed before the read
// is touched twice. A dropped block is kept for the next read (at most one,
// the largest), so that reading the same scene file of tens of megabytes
// again and again does not take fresh pages from the system each time.
class FileContents {
public:
  FileContents() = default;
  FileContents(FileContents&& other) noexcept;
  FileContents& operator=(FileContents&& other) noexcept;
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;
  ~FileContents();

  BYTE* data() { return data_.get(); }
  const BYTE* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  BYTE* begin() { return data(); }
  BYTE* end() { return data() + size_; }
  const BYTE* begin() const { return data(); }
  const BYTE* end() const { return data() + size_; }
  operator std::span<const BYTE>() const { return {data(), size_}; }

private:
  friend FileContents ReadFileBytes(const std::wstring& path);

  // Room for at least n bytes, the first size() kept.
  void Reserve(std::size_t n);
  // Hands the block over to be kept for the next read.
  void Release();

  std::unique_ptr<BYTE[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The bytes of the file at path. Throws MAXException (what: the system's
// reason, where: the path) when it cannot be read.
FileContents ReadFileBytes(const std::wstring& path);

// Whether the file at path holds exactly bytes: false as well when it cannot
// be read. The file is compared piece by piece as it is read, so no second
// block of the file's size is made or touched.
bool FileHoldsBytes(const std::wstring& path, std::span<const BYTE> bytes);

// Replaces the file at path with bytes. Throws MAXException when it cannot;
// the file at path is then left as it was.
void WriteFileBytes(const std::wstring& path, std::span<const BYTE> bytes);

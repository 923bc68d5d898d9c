#include "FileBytes.h"

#include "core/MaxException.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path NativePath(const std::wstring& path) { return std::filesystem::path(WStr(path).ToUTF8()); }

[[noreturn]] void Fail(const wchar_t* what, const std::wstring& path, int err) {
  throw MAXException(WStr(FormatWide(L"%ls \"%ls\": %hs", what, path.c_str(), std::strerror(err))), 0);
}

} // namespace

std::vector<BYTE> ReadFileBytes(const std::wstring& path) {
  std::FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) Fail(L"Cannot open scene file", path, errno);
  std::vector<BYTE> bytes;
  BYTE buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (err) Fail(L"Cannot read scene file", path, err);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
  const std::filesystem::path target = NativePath(path);
  std::filesystem::path temp = target;
  temp += ".saving." + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) Fail(L"Cannot write scene file", path, errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
                       ::fsync(::fileno(f)) == 0;
  int err = written ? 0 : (errno ? errno : EIO);
  if (std::fclose(f) != 0 && !err) err = errno;
  if (!err) {
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    err = ec.value();
  }
  if (err) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    Fail(L"Cannot write scene file", path, err);
  }
}

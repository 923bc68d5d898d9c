// File time stamps as plug-ins read them to decide whether a file changed:
// each read asks the file system anew, so a touch between two reads shows,
// in either direction; missing files and folders answer no handle.
#include "host/support/TestFolder.h"
#include "win/FileApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

FILETIME LastWrite(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot open " << std::filesystem::path(path);
  FILETIME written;
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  EXPECT_TRUE(CloseHandle(file));
  return written;
}

TEST(FileTimes, ATouchBetweenTwoReadsShowsInEitherDirection) {
  const std::filesystem::path folder = TestFolder() / "kv_file_times";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "scene.kvs";
  std::ofstream(path) << "bytes";
  const std::wstring wide = path.wstring();

  const FILETIME first = LastWrite(wide);
  EXPECT_EQ(CompareFileTime(&first, &first), 0);
  const FILETIME again = LastWrite(wide);
  EXPECT_EQ(CompareFileTime(&first, &again), 0) << "nothing changed between the reads";

  const auto stamp = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
  const FILETIME later = LastWrite(wide);
  EXPECT_EQ(CompareFileTime(&later, &first), 1);
  EXPECT_EQ(CompareFileTime(&first, &later), -1);
  // Five seconds are 50,000,000 intervals of 100 ns.
  const auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  EXPECT_EQ(ticks(later) - ticks(first), 50000000ULL);

  std::filesystem::last_write_time(path, stamp - std::chrono::hours(24));
  const FILETIME earlier = LastWrite(wide);
  EXPECT_EQ(CompareFileTime(&earlier, &first), -1);

  // Times count from 1601: a file written after 2000 is past 0x01BF53EB256D4000.
  EXPECT_GT(ticks(first), 0x01BF53EB256D4000ULL);

  EXPECT_TRUE(PathFileExistsW(wide.c_str()));
  EXPECT_TRUE(PathFileExistsW(folder.wstring().c_str()));
  EXPECT_EQ(CreateFileW(folder.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE) << "a folder is no file";
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(PathFileExistsW(wide.c_str()));
  EXPECT_EQ(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(GetFileTime(INVALID_HANDLE_VALUE, nullptr, nullptr, nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

} // namespace

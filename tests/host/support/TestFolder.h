// The folder a test writes its files in: the host's work folder of the test's
// process. Each process has a folder of its own, removed when it ends, so
// tests that run at once (parallel CTest runs, two checkouts tested side by
// side) never share a file, whatever names they give their files.
#pragma once

#include "win/HostDirectories.h"
#include "win/HostPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::filesystem::path TestFolder() { return ToNativePath(GetHostDirectory(APP_TEMP_DIR)); }

// An empty folder of the running test's own inside TestFolder(), named
// prefix and the test's name.
inline std::filesystem::path TestCaseFolder(const std::string& prefix) {
  const auto dir = TestFolder() / (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// kvhost's work folder (getDir #temp) against the real program: runs at once
// each get a folder of their own under $TMPDIR, removed when they end, so
// they never read each other's files; --work-dir names a folder that stays.
#include "host/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A script that saves a scene into the work folder and prints the folder.
constexpr const char* kScript = "saveMaxFile ((getDir #temp) + \"/scene.max\") quiet:true\n"
                                "format \"%\\n\" (getDir #temp)\n";

struct KvhostRun {
  explicit KvhostRun(FILE* started) : pipe(started) {}
  FILE* pipe;
  std::string out;
  int status = -1;
};

FILE* Start(const std::string& environment, const std::string& arguments) {
  return ::popen((environment + " " + KVHOST + " " + arguments + " 2>&1").c_str(), "r");
}

void Finish(KvhostRun& run) {
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, run.pipe)) run.out.append(buffer, n);
  run.status = ::pclose(run.pipe);
  while (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
}

class KvhostWorkFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::ofstream(TestFolder() / "work.ms") << kScript;
    temp_ = TestFolder() / "temp";
    fs::create_directories(temp_);
  }
  std::string Script() const { return (TestFolder() / "work.ms").string(); }

  fs::path temp_;
};

TEST_F(KvhostWorkFolder, RunsAtOnceEachHaveTheirOwnRemovedAtTheEnd) {
  const std::string environment = "TMPDIR=" + temp_.string();
  KvhostRun first(Start(environment, Script()));
  KvhostRun second(Start(environment, Script()));
  ASSERT_NE(first.pipe, nullptr);
  ASSERT_NE(second.pipe, nullptr);
  Finish(first);
  Finish(second);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;

  EXPECT_EQ(first.out.rfind(temp_.string() + "/kvhost-", 0), 0u) << first.out;
  EXPECT_EQ(second.out.rfind(temp_.string() + "/kvhost-", 0), 0u) << second.out;
  EXPECT_NE(first.out, second.out);
  EXPECT_TRUE(fs::is_empty(temp_)) << "both folders went with their runs";
}

TEST_F(KvhostWorkFolder, AFolderNamedOnTheCommandLineStays) {
  const fs::path named = TestFolder() / "named" / "work";
  KvhostRun run(Start("TMPDIR=" + temp_.string(), "--work-dir " + named.string() + " " + Script()));
  ASSERT_NE(run.pipe, nullptr);
  Finish(run);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, named.string());
  EXPECT_TRUE(fs::exists(named / "scene.max"));
  EXPECT_TRUE(fs::is_empty(temp_)) << "no folder of its own was made";

  KvhostRun missing(Start("", "--work-dir"));
  Finish(missing);
  EXPECT_EQ(WEXITSTATUS(missing.status), 2) << missing.out;
  EXPECT_NE(missing.out.find("--work-dir needs a folder"), std::string::npos) << missing.out;
}

} // namespace

// kvhost --classes against the real build: the program loads Kelvarons.dlo
// from its own folder and lists the 53 classes in table order.
#include "ExpectedClassTable.h"

#include "core/WStr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The status is the raw value from pclose, not the exit code: WEXITSTATUS extracts that. It stays
// -1 when the pipe could not be opened.
struct KvhostRun {
  std::string out;
  int status;
};

// Error output is merged into the text, so tests can search it for messages. The pipe is read to
// its end before pclose, which waits for the program and yields its status.
KvhostRun RunKvhost(const std::string& arguments) {
  KvhostRun run{{}, -1};
  FILE* pipe = ::popen((std::string(KVHOST) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  run.status = ::pclose(pipe);
  return run;
}

TEST(Kvhost, ListsTheClassesOfThePlugInNextToIt) {
  const KvhostRun run = RunKvhost("--classes");
  ASSERT_EQ(run.status, 0) << run.out;

  // Groups 2 to 5 are the name, the two class id halves and the super class id. The name must end
  // in a non-blank, which leaves the column padding outside the group.
  const std::regex row(R"(^\s*(\d+)  (.*\S)\s+\(0x([0-9A-F]{8}), 0x([0-9A-F]{8})\)  0x([0-9A-F]{8})$)");
  std::istringstream lines(run.out);
  std::vector<std::string> texts;
  for (std::string line; std::getline(lines, line);) texts.push_back(line);
  std::size_t next = 0;
  for (const std::string& line : texts) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << "not a class row: " << line;
    // Rows of other classes may stand in between, but the expected ones must come in order. If the
    // third is absent, next stays at 2 and the count check at the end fails.
    if (next < kExpectedClasses.size() && m[2] == WStr(kExpectedClasses[next].name).ToUTF8()) {
      const ExpectedClass& c = kExpectedClasses[next];
      EXPECT_EQ(std::stoul(m[3], nullptr, 16), c.classIdA) << line;
      EXPECT_EQ(std::stoul(m[4], nullptr, 16), c.classIdB) << line;
      EXPECT_EQ(std::stoul(m[5], nullptr, 16), c.superClassId) << line;
      ++next;
    }
  }
  EXPECT_EQ(next, kExpectedClasses.size()) << run.out;
}

TEST(Kvhost, ReportsAPlugInFolderThatCannotBeReadAndABadCommandLine) {
  const KvhostRun missing = RunKvhost("--plugins /nonexistent/kv --classes");
  EXPECT_EQ(WEXITSTATUS(missing.status), 1) << missing.out;
  EXPECT_NE(missing.out.find("/nonexistent/kv: cannot read the plug-in folder"), std::string::npos) << missing.out;

  const KvhostRun bad = RunKvhost("--frobnicate");
  // A bad command line exits with 2, an unreadable folder with 1, so callers can tell them apart.
  EXPECT_EQ(WEXITSTATUS(bad.status), 2) << bad.out;
  EXPECT_NE(bad.out.find("unknown argument --frobnicate"), std::string::npos) << bad.out;
}

} // namespace

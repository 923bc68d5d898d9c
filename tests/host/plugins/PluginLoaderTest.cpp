// The plug-in loader against real modules in a temporary plug-in folder: which
// modules are taken, the order of the calls into them, the classes they
// register, the problems it reports, and the string tables they export.
#include "core/WStr.h"
#include "host/support/TestFolder.h"
#include "notify/Notify.h"
#include "plugins/ClassDirectory.h"
#include "plugins/ModuleResources.h"
#include "plugins/PluginLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Loads real shared modules and checks what the host did with them from three sides: the loader's
// list and problem texts, the class directory, and the journal each module keeps of the calls made
// into it. The journal grows as the test goes from LoadFolder through Startup to Shutdown, so
// comparing it as a whole checks the order of the calls too. The string table test opens a module
// directly, without the loader.
std::string Narrow(const std::wstring& w) { return WStr(w).ToUTF8(); }

std::string JournalOf(HINSTANCE module) {
  // Each copied module file has its own globals and so its own journal. A module without the
  // export yields a fixed text, and the comparison fails instead of calling a null pointer.
  auto journal = reinterpret_cast<const char* (*)()>(dlsym(module, "TestPluginJournal"));
  return journal ? journal() : "(no journal)";
}

// A plug-in folder with the fixture modules under chosen names, next to a
// module that is not a library and a file that is not a module.
class PluginFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep runs at the same time out of each other's folders.
    folder = TestFolder() / ("kv_plugins_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of a run that never reached TearDown have to go first, since copy_file fails when
    // its target exists.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The leading letters set the order the test relies on: a_good must register its classes
    // before b_twin, and the problems are expected from b to e.
    fs::copy_file(FIXTURE_GOOD, folder / "a_good.dlo");
    fs::copy_file(FIXTURE_GOOD, folder / "b_twin.dlo");
    fs::copy_file(FIXTURE_OLD_VERSION, folder / "c_old.dlo");
    fs::copy_file(FIXTURE_NO_CLASSDESC, folder / "d_noentry.dlo");
    std::ofstream(folder / "e_garbage.dlo") << "not a library";
    std::ofstream(folder / "readme.txt") << "not a plug-in";
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_F(PluginFolder, LoadsThePlugInsReportsEveryRefusedModuleAndRunsTheLifeCycle) {
  PluginLoader loader;
  std::vector<std::wstring> problems;

  const int loaded = loader.LoadFolder(folder, problems);

  // Both copies of the good module load; the twin's classes are taken already.
  ASSERT_EQ(loaded, 2);
  ASSERT_EQ(loader.Plugins().size(), 2u);
  // These references are still read after Shutdown, so the loader must keep its entries until
  // then.
  const LoadedPlugin& good = loader.Plugins()[0];
  const LoadedPlugin& twin = loader.Plugins()[1];
  EXPECT_EQ(good.origin.filename(), "a_good.dlo");
  EXPECT_EQ(good.numClasses, 2);
  EXPECT_EQ(twin.numClasses, 0);

  std::vector<std::string> texts;
  for (const auto& p : problems) texts.push_back(Narrow(p));
  // Two for the twin's classes and one each for c, d and e; readme.txt is passed over without a
  // report.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_THAT(texts[0], HasSubstr("b_twin.dlo: class 0 not registered: class FixtureFirst (0x7E570001, 0x00000001)"));
  EXPECT_THAT(texts[1], HasSubstr("b_twin.dlo: class 1 not registered"));
  EXPECT_THAT(texts[2], HasSubstr("c_old.dlo: built for SDK version 0x73CC4753, this host needs 0x74CC4753"));
  EXPECT_THAT(texts[3], HasSubstr("d_noentry.dlo: not a plug-in: no entry point LibClassDesc"));
  EXPECT_THAT(texts[4], HasSubstr("e_garbage.dlo: cannot load the module"));

  ClassDesc* first = GetClassDirectory().FindClass(0x7E57, Class_ID(0x7E570001, 1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->HInstance(), good.module);
  // The twin has a descriptor of the same name at another address, so this equality shows that the
  // first module's class was kept.
  EXPECT_EQ(GetClassDirectory().FindClassByName(L"FixtureSecond"), good.entry.libClassDesc(1));
  EXPECT_EQ(GetModuleHandleW(WStr::FromUTF8((folder / "a_good.dlo").string())), good.module);

  EXPECT_EQ(JournalOf(good.module), "attach version initialize");
  loader.Startup();
  // A repeated Startup, like the repeated Shutdown below, must add nothing to the journal.
  loader.Startup();
  EXPECT_EQ(JournalOf(good.module), "attach version initialize startup");
  loader.Shutdown();
  loader.Shutdown();
  // The notification comes before LibShutdown, which unregisters the callback that logs it. The
  // journal can be read after the detach only because the module is still mapped.
  EXPECT_EQ(JournalOf(good.module), "attach version initialize startup shutdown-notified shutdown detach");
  // The twin goes through the whole life cycle although none of its classes was registered.
  EXPECT_EQ(JournalOf(twin.module), "attach version initialize startup shutdown-notified shutdown detach");
}

TEST(PluginLoader, AMissingFolderIsReportedNotFatal) {
  PluginLoader loader;
  std::vector<std::wstring> problems;
  EXPECT_EQ(loader.LoadFolder("/nonexistent/kv/plugins", problems), 0);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(Narrow(problems[0]), HasSubstr("/nonexistent/kv/plugins: cannot read the plug-in folder"));
}

TEST(ModuleResources, LoadStringCopiesCutsAndReportsMissingEntries) {
  void* handle = dlopen(FIXTURE_GOOD, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto module = static_cast<HINSTANCE>(handle);
  wchar_t buffer[32];

  EXPECT_EQ(LoadStringW(module, 1, buffer, 32), 15);
  EXPECT_STREQ(buffer, L"Fixture Plug-in");
  // The size includes the terminator: 8 leaves room for 7 of the 15 characters, and the result
  // counts the characters copied.
  EXPECT_EQ(LoadStringW(module, 1, buffer, 8), 7);
  EXPECT_STREQ(buffer, L"Fixture");
  // Entry 2 exists but is empty, so it returns 0 just as the missing entry 99 does; the result
  // alone can't tell them apart.
  EXPECT_EQ(LoadStringW(module, 2, buffer, 32), 0);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(LoadStringW(module, 99, buffer, 32), 0);
  EXPECT_EQ(LoadStringW(module, 1, buffer, 0), 0);
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 32), 0);
  // This program exports no string table.
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 1, buffer, 32), 0);
  dlclose(handle);
}

} // namespace

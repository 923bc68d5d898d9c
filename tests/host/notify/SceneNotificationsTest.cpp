// The notifications the host broadcasts around whole-scene operations, as a
// plug-in that registers for them hears them: reset, new scene, open and
// merge (told apart by the file type), save, render; and the save-required
// mark those operations leave.
#include "host/support/TestFolder.h"
#include "notify/Notify.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ScriptEngine.h"
#include "win/SaveRequired.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// Checks what a listener hears while the scene is reset, opened, merged, saved or rendered, and
// whether the scene then counts as changed. The fixture registers one static handler for every
// code in this list, with itself as the parameter, and the handler appends each call as text to
// heard. The first test compares that text with the expected sequence for each command; the second
// follows IsSaveRequired through a chain of edits, saves and loads. SetUp and TearDown both walk
// this list, so a code added here is registered and taken off again.
constexpr int kCodes[] = {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET, NOTIFY_SYSTEM_PRE_NEW,
                          NOTIFY_SYSTEM_POST_NEW,  NOTIFY_FILE_PRE_OPEN,     NOTIFY_FILE_POST_OPEN,
                          NOTIFY_FILE_PRE_SAVE,    NOTIFY_FILE_POST_SAVE,    NOTIFY_PRE_RENDER,
                          NOTIFY_POST_RENDER,      NOTIFY_FILE_POST_MERGE};

class SceneNotificationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset comes before the registration, so its own notifications do not land in heard.
    GetCOREInterface()->FileReset(TRUE);
    folder_ = TestFolder() /
              ("kv_notify_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
    for (int code : kCodes) RegisterNotification(&Heard, this, code);
  }
  void TearDown() override {
    // The handlers go first: the reset below would still call them, and they hold a pointer to
    // this fixture, which is about to be destroyed.
    for (int code : kCodes) UnRegisterNotification(&Heard, this, code);
    GetCOREInterface()->FileReset(TRUE);
    std::filesystem::remove_all(folder_);
  }

  // A code, and for the open notifications the file type after a colon.
  static void Heard(void* param, NotifyInfo* info) {
    std::string text = std::to_string(info->intcode);
    // Only for these two codes is callParam read as an int; other broadcasts may carry a null one.
    // An open gives "9:0", a merge "9:1", a reset plain "5".
    if (info->intcode == NOTIFY_FILE_PRE_OPEN || info->intcode == NOTIFY_FILE_POST_OPEN)
      text += ":" + std::to_string(*static_cast<int*>(info->callParam));
    static_cast<SceneNotificationsTest*>(param)->heard.push_back(text);
  }

  std::wstring Path(const char* name) const { return (folder_ / name).wstring(); }

  std::vector<std::string> heard;
  std::filesystem::path folder_;
};

TEST_F(SceneNotificationsTest, EachSceneCommandIsBracketedByItsNotifications) {
  Interface* ip = GetCOREInterface();
  ip->CreateObjectNode(new BoxObject());
  // Written before the loop because the open and merge cases read this file. What this save
  // broadcasts is cleared with heard before the first case.
  ip->SaveToFile(Path("a.kvs").c_str());
  struct Case {
    const char* name;
    std::function<void()> command;
    std::vector<std::string> expected;
  };
  // The cases run in order on one scene, each starting from what the last one left. A script
  // command must give the same codes as the direct call.
  const Case cases[] = {
      {"reset", [&] { ip->FileReset(TRUE); }, {"5", "6"}},
      {"reset from a script", [] { ScriptEngine::Run(L"resetMaxFile #noPrompt"); }, {"5", "6"}},
      {"new scene", [&] { ip->FileNew(); }, {"7", "8"}},
      {"open", [&] { ip->LoadFromFile(Path("a.kvs").c_str()); }, {"9:0", "10:0"}},
      // A merge is never taken for an open: its file type is 1.
      {"merge", [&] { ip->MergeFromFile(Path("a.kvs").c_str()); }, {"9:1", "10:1", "267"}},
      {"save", [&] { ip->SaveToFile(Path("b.kvs").c_str()); }, {"13", "14"}},
      {"render", [&] { ip->QuickRender(); }, {"20", "21"}},
      {"render from a script", [] { ScriptEngine::Run(L"render()"); }, {"20", "21"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    c.command();
    // Order and length both count, so a missing, extra or swapped notification fails the case.
    EXPECT_THAT(heard, ElementsAreArray(c.expected));
  }
}

TEST_F(SceneNotificationsTest, TheSaveRequiredMarkFollowsChangesAndSaves) {
  Interface* ip = GetCOREInterface();
  EXPECT_FALSE(IsSaveRequired()) << "a reset scene is unchanged";
  INode* node = ip->CreateObjectNode(new BoxObject());
  EXPECT_TRUE(IsSaveRequired());

  // A post-save handler that changes the scene marks it again; the write
  // itself cleared the mark before the post-save.
  bool clearAtPostSave = false;
  // It captures nothing, so that it converts to a plain function pointer; the result travels
  // through param instead.
  auto rename = [](void* param, NotifyInfo*) {
    *static_cast<bool*>(param) = !IsSaveRequired();
    GetCOREInterface()->GetRootNode()->GetChildNode(0)->SetName(L"Renamed");
  };
  RegisterNotification(rename, &clearAtPostSave, NOTIFY_FILE_POST_SAVE);
  ip->SaveToFile(Path("a.kvs").c_str());
  // Left registered, it would rename the node after the next save too, and the mark would not stay
  // clear.
  UnRegisterNotification(rename, &clearAtPostSave, NOTIFY_FILE_POST_SAVE);
  EXPECT_TRUE(clearAtPostSave);
  EXPECT_TRUE(IsSaveRequired());

  ip->SaveToFile(Path("a.kvs").c_str());
  EXPECT_FALSE(IsSaveRequired());
  node->SetName(L"Again");
  // The rename has just set the mark and the folder does not exist, so the save throws before
  // anything could rightly clear it.
  EXPECT_THROW(ip->SaveToFile(Path("missing folder/a.kvs").c_str()), MAXException);
  EXPECT_TRUE(IsSaveRequired()) << "a failed save leaves the scene changed";

  // The mark is still set from the failed save, so finding it clear shows that the open cleared
  // it. The merge then starts from a clear mark, and the new scene from a set one.
  ip->LoadFromFile(Path("a.kvs").c_str());
  EXPECT_FALSE(IsSaveRequired()) << "an opened scene is the file's";
  ip->MergeFromFile(Path("a.kvs").c_str());
  EXPECT_TRUE(IsSaveRequired()) << "merged nodes change the scene";
  ip->FileNew();
  EXPECT_FALSE(IsSaveRequired());
}

} // namespace

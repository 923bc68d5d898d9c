// A referenced file that goes away, becomes unreadable or is replaced by
// garbage between loads, as a user meets it: the reference is added through
// the core interface, edited locally, and reloaded through it. The reference
// must refuse the reload and keep its content and records; once the file is
// back, a reload brings every local edit back.
#include "FaultFixture.h"

#include "helper/CoreInterface.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kvfaults;

namespace {

class ChangedFileTest : public FaultFixture {};

TEST_F(ChangedFileTest, ReloadOfAVanishedUnreadableOrGarbledFileKeepsTheRecords) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"unreadable",
       [](const std::filesystem::path& file) {
         std::filesystem::permissions(file, std::filesystem::perms::none);
       }},
      {"garbage",
       [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a scene"; }},
      {"cut short",
       [](const std::filesystem::path& file) {
         const std::string whole = FileText(file.wstring());
         std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 3);
       }},
  };
  const std::wstring source = SaveTenNodes();
  const std::string good = FileText(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "unreadable" && geteuid() == 0) {
      // Permissions do not stop the superuser from reading.
      continue;
    }
    ResetAll();
    std::ofstream(std::filesystem::path(source), std::ios::binary | std::ios::trunc) << good;
    INode* helperNode = GetKelvaronsInterface()->AddKelvaron(WStr(source.c_str()), WStr(L""), TRUE, TRUE, FALSE, FALSE);
    ASSERT_NE(helperNode, nullptr);
    auto* helper = dynamic_cast<KelvaronsHelper*>(helperNode->GetObjectRef());
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(helper->loaded, 1);
    LocalEdits();
    const std::vector<std::string> edited = SceneLines();
    const std::vector<std::string> records = RecordLines(helper);
    Tab<int> first;
    int position = 0;
    first.Append(1, &position);

    c.spoil(std::filesystem::path(source));
    ClearTold();
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    const std::wstring told = ToldText();
    // Refused before anything is unloaded: the content stays with its edits.
    EXPECT_NE(told.find(L"Reload Refused"), std::wstring::npos) << WStr(told.c_str()).ToUTF8();
    EXPECT_NE(told.find(source), std::wstring::npos) << "the file is named";
    EXPECT_EQ(helper->loaded, 1);
    EXPECT_EQ(SceneLines(), edited);
    EXPECT_EQ(RecordLines(helper), records);
    ExpectRecordsConsistent(helper);
    ExpectNothingLeftOver();

    // The same again: refused again, the content still there.
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    EXPECT_EQ(SceneLines(), edited);
    EXPECT_EQ(RecordLines(helper), records);

    std::error_code ignored;
    std::filesystem::permissions(std::filesystem::path(source),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    std::ofstream(std::filesystem::path(source), std::ios::binary | std::ios::trunc) << good;
    GetKelvaronsInterface()->ReloadKelvarons(&first);
    EXPECT_EQ(helper->loaded, 1);
    EXPECT_EQ(SceneLines(), edited) << "the file back, every local edit is back";
    ExpectRecordsConsistent(helper);
  }
}

} // namespace

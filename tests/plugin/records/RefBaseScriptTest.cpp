// The whole walk as a user would see it: a script builds an object, the
// object gets a record, the script edits it, the record's listing shows the
// edit, and the record with its bits comes back when the scene is saved and
// opened again.
#include "RefBaseFixture.h"

#include "script/ExecuteMAXScript.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

class RefBaseScriptTest : public RefBaseFixture {
protected:
  // Runs a script; a failure fails the test with the script's error.
  static void Run(const wchar_t* script) {
    ClearScriptRuns();
    const BOOL ok = ExecuteMAXScriptScript(script, 0, TRUE);
    std::string error;
    for (const ScriptRun& run : GetScriptRuns()) error += WStr(run.error).ToUTF8();
    ASSERT_TRUE(ok) << error;
  }

  // The listing of record with every RefAnim (PrintInfo mode 1).
  static std::string Listing(RefBase* record) {
    the_listener->ClearText();
    record->PrintInfo(1);
    return Listener();
  }

  // The listing section of the record at path (its info text up to the
  // next record).
  static std::string Section(const std::string& listing, const std::string& path) {
    const std::size_t at = listing.find("\nPath: " + path + "\n");
    if (at == std::string::npos) return std::string();
    const std::size_t start = listing.rfind("\n\nRefAnim: ", at);
    const std::size_t end = listing.find("\n\nRefAnim: ", at);
    return listing.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
};

TEST_F(RefBaseScriptTest, AnEditedBendShowsAsModifiedAndSurvivesSaveAndOpen) {
  Run(L"b = box name:\"Crate\" height:20\n"
      L"addModifier b (bend angle:30)\n"
      L"b.controller = prs()\n"
      L"b.pos.controller = position_list()\n");
  INode* crate = Node(L"Crate");
  ASSERT_NE(crate, nullptr);
  RefBase* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, crate);
  record->RebuildTreeAndRefAnims();

  std::string listing = Listing(record);
  EXPECT_THAT(Section(listing, "TM,Position,"), HasSubstr("\nType: RefAnimListCtrl"));
  EXPECT_THAT(Section(listing, "Mods,Bend,"), HasSubstr("\nOverridden State: None."));

  // The edit passes through the bend: its block's record keeps it, the
  // bend's record does not take the bend for edited.
  Run(L"$Crate.bend.angle = 45");
  listing = Listing(record);
  EXPECT_THAT(Section(listing, "Mods,Bend,BendParameters,"), HasSubstr("\nOverridden State: Modified, "));
  EXPECT_THAT(Section(listing, "Mods,Bend,"), HasSubstr("\nOverridden State: None."));
  EXPECT_THAT(Section(listing, "TM,Position,"), HasSubstr("\nOverridden State: None."));

  SaveAndReopen("edited.kvs");
  RefBase* reopened = FindRefBase(Node(L"Crate"));
  ASSERT_NE(reopened, nullptr);
  listing = Listing(reopened);
  EXPECT_THAT(Section(listing, "Mods,Bend,BendParameters,"), HasSubstr("\nOverridden State: Modified, "));
  EXPECT_THAT(Section(listing, "Mods,Bend,BendParameters,"), HasSubstr("\nPathByN: 2,1,2,"));
  Run(L"if $Crate.bend.angle != 45 then throw \"the edit was not saved\"");
}

} // namespace

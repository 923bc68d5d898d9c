// The duplicated-names warning after a load and the report on request, end
// to end on scene files whose nodes share names.
#include "LoadFixture.h"

#include "helper/DuplicatedNames.h"
#include "helper/DuplicatedNamesDialog.h"
#include "util/IniSettings.h"
#include "util/Settings.h"
#include "win/WinUser.h"

#include <algorithm>

namespace {

// Saves small scene files, loads them as references and checks what the user would see when nodes
// share names. A test writes a source, sets the presses that answer the dialog, loads or asks for
// the report, then filters the records kept by UIService. Those records and the stored warning
// setting are shared state, so tests clear the records between steps and the set-up switches the
// setting back on. Presses must be set before the load or report that opens the dialog.
class DuplicatedNamesTest : public LoadFixture {
protected:
  void SetUp() override {
    LoadFixture::SetUp();
    // The warning is a dialog: these tests need dialogs shown.
    UIService::Get().SetQuietMode(false);
    // One test below ends with the warning switched off, so the setting is written here rather
    // than assumed.
    SetShowDuplicatedNamesWarning(TRUE);
  }

  // A source scene whose two "Pillar" nodes (one a child of House) and two
  // "Beam" nodes share their names; "pillar" differs only in case.
  std::wstring SaveDuplicatedSource(const char* file = "dups.kvs") {
    // In creation order "Pillar" repeats at the fourth box and "Beam" at the sixth, which gives
    // the order Pillar, Beam that the tests expect. The last "Pillar" must add no second entry.
    INode* house = Box(L"House");
    Box(L"Pillar");
    Box(L"Beam");
    Box(L"Pillar", house);
    Box(L"pillar");
    Box(L"Beam");
    Box(L"Pillar");
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    // Empties the scene, so nodes seen after a load come from the reference and not from building
    // its source. The node pointers above are dead from here on.
    ResetAll();
    return path;
  }

  // Filters the records by kind and returns copies, which outlive a later ClearRecords. The
  // resource id counts for dialogs alone, so callers asking for a dialog must pass it, while beeps
  // and message boxes need none.
  static std::vector<UIRecord> Shown(UIRecord::Kind kind, int resourceId = 0) {
    std::vector<UIRecord> shown;
    for (const UIRecord& r : UIService::Get().Records())
      if (r.kind == kind && (kind != UIRecord::Kind::Dialog || r.resourceId == resourceId)) shown.push_back(r);
    return shown;
  }
  static bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  static int StoredHide() {
    // Starts at a value that is neither 0 nor 1, so a read that leaves it untouched cannot pass
    // for a stored setting.
    int hide = -1;
    GetIniInt(L"HideDuplicatedNamesWarning", hide);
    return hide;
  }
  // Answers dialog 131 by pressing ids; other dialogs are closed.
  static void Answer131(std::vector<int> ids) {
    // The lambda captures ids by value because the policy is called after this function has
    // returned.
    UIService::Get().SetDialogPolicy([ids](const UIRecord& d) {
      return d.resourceId == IDD_DUPLICATED_NAMES ? ids : std::vector<int>{};
    });
  }
};

TEST_F(DuplicatedNamesTest, ListsEachSharedNameOnceInTheOrderOfItsSecondOccurrence) {
  // In the first row A repeats at the third name and B at the fifth, so A leads and its third use
  // adds nothing. In the second row A repeats at the third name and B at the fourth, so A leads
  // although B came first. The "Box" row shows that case counts.
  struct Case {
    std::vector<const wchar_t*> names;
    const wchar_t* listed;
  } cases[] = {
      {{L"A", L"B", L"A", L"C", L"B", L"A"}, L"A\r\nB\r\n"},
      {{L"B", L"A", L"A", L"B"}, L"A\r\nB\r\n"},
      {{L"Box", L"box", L"BOX"}, L""},
      {{L"One", L"Two"}, L""},
      {{}, L""},
  };
  for (const Case& c : cases) {
    Tab<INode*> nodes;
    for (const wchar_t* name : c.names) nodes.Append(Box(name));
    EXPECT_EQ(std::wstring(CollectDuplicatedNames(nodes).data()), c.listed) << c.names.size() << " names";
    // Removes this row's boxes before the next row; the table of node pointers is made anew for
    // each row.
    ResetAll();
  }
}

TEST_F(DuplicatedNamesTest, LoadWarnsWithTheSharedNamesAndDontShowAgainSwitchesTheWarningOff) {
  const std::wstring path = SaveDuplicatedSource();

  // Closed without the check box: the warning stays on.
  ASSERT_TRUE(LoadReference(NewHelper(path, L"First_Ref")));
  std::vector<UIRecord> dialogs = Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES);
  ASSERT_EQ(dialogs.size(), 1u);
  // Refers into dialogs, which is assigned again for the second load, so it must not be used after
  // that.
  const UIRecord& warning = dialogs[0];
  EXPECT_EQ(warning.caption, L"Duplicated Names Warning - First_Ref");
  EXPECT_EQ(warning.controlTexts.at(IDC_DUPLICATED_NAMES_LIST), L"Pillar\r\nBeam\r\n");
  EXPECT_EQ(warning.controlTexts.at(IDC_DUPLICATED_NAMES_LABEL),
            L"There are nodes with duplicated names in this reference, it may not work properly.");
  EXPECT_FALSE(Has(warning.hiddenControls, IDC_DUPLICATED_NAMES_DONT_SHOW));
  EXPECT_TRUE(warning.centred);
  // No presses were set for this load, yet the result is IDOK, so the result alone does not show
  // that OK was pressed.
  EXPECT_EQ(warning.result, IDOK);
  const std::vector<UIRecord> beeps = Shown(UIRecord::Kind::Beep);
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].type, MB_ICONWARNING);
  EXPECT_TRUE(ShowDuplicatedNamesWarning());

  // "Dont show this message again." checked, then OK.
  UIService::Get().ClearRecords();
  Answer131({IDC_DUPLICATED_NAMES_DONT_SHOW, IDOK});
  ASSERT_TRUE(LoadReference(NewHelper(path, L"Second_Ref")));
  dialogs = Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(Has(dialogs[0].checkedControls, IDC_DUPLICATED_NAMES_DONT_SHOW));
  EXPECT_FALSE(ShowDuplicatedNamesWarning());
  // The stored value has the opposite sense of the setting: 1 means that the warning is hidden.
  EXPECT_EQ(StoredHide(), 1);

  // The next load with shared names shows nothing.
  UIService::Get().ClearRecords();
  ASSERT_TRUE(LoadReference(NewHelper(path, L"Third_Ref")));
  EXPECT_TRUE(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).empty());
  EXPECT_TRUE(Shown(UIRecord::Kind::Beep).empty());
}

TEST_F(DuplicatedNamesTest, CheckBoxLeftUncheckedAfterTogglingKeepsTheWarning) {
  const std::wstring path = SaveDuplicatedSource();
  // Checked then unchecked again before closing through the window's close.
  Answer131({IDC_DUPLICATED_NAMES_DONT_SHOW, IDC_DUPLICATED_NAMES_DONT_SHOW});
  ASSERT_TRUE(LoadReference(NewHelper(path)));
  // Proves that the dialog came up and took the presses; otherwise the setting would be unchanged
  // for lack of a dialog.
  ASSERT_EQ(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).size(), 1u);
  EXPECT_TRUE(ShowDuplicatedNamesWarning());
}

TEST_F(DuplicatedNamesTest, NoWarningWithoutSharedNamesOrInQuietMode) {
  // Saved before the first load because saving a source resets the scene, which would remove a
  // loaded helper.
  const std::wstring duplicated = SaveDuplicatedSource();
  ASSERT_TRUE(LoadReference(NewHelper(SaveSource())));
  EXPECT_TRUE(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).empty());
  EXPECT_TRUE(Shown(UIRecord::Kind::Beep).empty());

  UIService::Get().SetQuietMode(true);
  // These presses would switch the warning off if the dialog ran, so the unchanged setting shows
  // that quiet mode skips the dialog itself.
  Answer131({IDC_DUPLICATED_NAMES_DONT_SHOW, IDOK});
  ASSERT_TRUE(LoadReference(NewHelper(duplicated, L"Quiet_Ref")));
  EXPECT_TRUE(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).empty());
  EXPECT_TRUE(ShowDuplicatedNamesWarning());
}

TEST_F(DuplicatedNamesTest, ShowDupNamesReportsWithoutTheCheckBoxAndChangesNoSetting) {
  KelvaronsHelper* helper = NewHelper(SaveDuplicatedSource(), L"Dups_Ref");
  // Quiet during the load, so that the dialog examined below comes from the request and not from
  // the load's warning.
  UIService::Get().SetQuietMode(true);
  ASSERT_TRUE(LoadReference(helper));
  UIService::Get().SetQuietMode(false);
  UIService::Get().ClearRecords();

  // A renamed helper node names the report.
  Node(L"Dups_Ref")->SetName(L"Renamed_Ref");
  // Presses the check box although the report hides it, to show that the report ignores its state.
  Answer131({IDC_DUPLICATED_NAMES_DONT_SHOW, IDOK});
  helper->ShowDupNames();
  const std::vector<UIRecord> dialogs = Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, L"Duplicated Names Warning - Renamed_Ref");
  EXPECT_EQ(dialogs[0].controlTexts.at(IDC_DUPLICATED_NAMES_LIST), L"Pillar\r\nBeam\r\n");
  EXPECT_TRUE(Has(dialogs[0].hiddenControls, IDC_DUPLICATED_NAMES_DONT_SHOW));
  EXPECT_TRUE(Shown(UIRecord::Kind::Beep).empty());
  EXPECT_TRUE(ShowDuplicatedNamesWarning());
  // The set-up's TRUE is stored as hide 0, and the report must leave it so.
  EXPECT_EQ(StoredHide(), 0);
}

TEST_F(DuplicatedNamesTest, ShowDupNamesWithoutSharedNamesShowsTheInformationMessage) {
  KelvaronsHelper* helper = NewHelper(SaveSource());
  ASSERT_TRUE(LoadReference(helper));
  // Drops whatever the load recorded, so the one message box below belongs to the request.
  UIService::Get().ClearRecords();
  helper->ShowDupNames();
  EXPECT_TRUE(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).empty());
  const std::vector<UIRecord> boxes = Shown(UIRecord::Kind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"There are no duplicated names in this reference.");
  EXPECT_EQ(boxes[0].caption, L"Duplicated Names");
  EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[0].owner, UIService::Get().GetMainWindow());
}

} // namespace

// Three nodes share a name, each with its own wire colour set by the user: a
// reload hands each record the node of its place among them again, so each
// colour stays where the user put it, and warns again.
TEST_F(DuplicatedNamesTest, AReloadGivesEachNodeOfASharedNameTheRecordOfItsPlace) {
  // The posts share a name, so their x position is what tells them apart, before and after the
  // reload.
  for (float x : {10.0f, 20.0f, 30.0f}) {
    Matrix3 tm;
    tm.SetTrans(Point3(x, 0.0f, 0.0f));
    Box(L"Post")->SetNodeTM(0, tm);
  }
  const std::wstring path = PathOf("posts.kvs");
  GetCOREInterface()->SaveToFile(path.c_str());
  ResetAll();
  // Derives the expected colour from the position: the post at x 20.0 gets colour 20. It needs
  // whole, non-negative x values.
  const auto colourOf = [](INode* node) { return static_cast<DWORD>(node->GetNodeTM(0).GetTrans().x); };

  KelvaronsHelper* helper = NewHelper(path);
  ASSERT_TRUE(LoadReference(helper));
  // The colours are set after the source was saved, so merging the file again cannot bring them
  // back by itself.
  for (int i = 0; i < helper->refNodes.Count(); ++i)
    if (INode* node = helper->refNodes[i]->GetNode()) node->SetWireColor(colourOf(node));
  // Drops the first load's warning, so the single dialog counted at the end is the reload's.
  UIService::Get().ClearRecords();

  ASSERT_EQ(helper->Reload(), 1);
  int posts = 0;
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    if (std::wstring(node->GetName()) != L"Post") return true;
    ++posts;
    EXPECT_EQ(node->GetWireColor(), colourOf(node)) << "the post at x " << colourOf(node);
    return true;
  });
  // Guards the checks inside the callback, which would pass unnoticed if no post were visited.
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(Shown(UIRecord::Kind::Dialog, IDD_DUPLICATED_NAMES).size(), 1u);
}

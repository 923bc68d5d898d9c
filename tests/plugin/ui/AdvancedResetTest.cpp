// The Advanced Reset dialog: its boxes from the INI file and back, the two
// All boxes, and resets of references and of nodes on a real scene file.
#include "plugin/ui/ManagerFixture.h"
#include "plugin/ui/ModalAnswers.h"

#include "entry/PluginEntry.h"
#include "util/IniSettings.h"

#include <QRadioButton>

namespace {

// The library initialised as the host does, so that local edits are learned.
class AdvancedReset : public ManagerFixture {
protected:
  // The library starts once the fixture is ready and, in TearDown, stops after the fixture is
  // gone, so the fixture's own clean-up still runs with the library initialised.
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_EQ(LibInitialize(), TRUE);
  }
  void TearDown() override {
    ManagerFixture::TearDown();
    LibShutdown();
  }

  // Opens the manager only when none exists, so a second call reuses the window, even a hidden
  // one. Each call goes through OnAdvancedReset, which loads the INI choices into the boxes again;
  // tests call it a second time for that.
  QDialog* Show() {
    if (!theManagerWindow) Open();
    theManagerWindow->OnAdvancedReset();
    return theAdvancedResetDialog.data();
  }
  // Finds a child by object name and type. findChild gives null when either does not match, and
  // the tests use the result unchecked, so a renamed widget must be renamed here too.
  template <class T> static T* Part(const char* name) { return theAdvancedResetDialog->findChild<T*>(name); }
  // Finds a box by its exact label. A missing label is recorded as a failure that names it, since
  // the null returned would otherwise be the only trace.
  static QCheckBox* Box(const QString& text) {
    for (QCheckBox* box : theAdvancedResetDialog->findChildren<QCheckBox*>())
      if (box->text() == text) return box;
    ADD_FAILURE() << "no box " << text.toStdString();
    return nullptr;
  }
  static const QStringList& Categories() {
    static const QStringList texts = {"Geometry", "Shapes",      "Lights",          "Cameras",
                                      "Helpers",  "Space Warps", "Particle Systems", "Bone Objects"};
    return texts;
  }
  // Deleted Nodes is the one entry that the nodes scope disables; the first test checks this.
  static const QStringList& Parameters() {
    static const QStringList texts = {"Base Object", "Modifiers", "Transform", "Material", "Object Properties",
                                      "Parenting",   "Name",      "Layer",     "Deleted Nodes"};
    return texts;
  }
  // Sets the boxes of both groups, so nothing of an earlier state remains. setChecked also works
  // on disabled boxes, which the nodes case needs: its category boxes cannot be clicked.
  static void CheckOnly(const QStringList& texts) {
    for (const QStringList* group : {&Categories(), &Parameters()})
      for (const QString& text : *group) Box(text)->setChecked(texts.contains(text));
  }
  // Gives -1 for a key that is absent or cannot be read, which tells "never saved" apart from a
  // saved 0.
  static int Key(const wchar_t* key) {
    int value = -1;
    return GetIniInt(key, value) ? value : -1;
  }

  // A reference to a file of the box Lamp, its node renamed Light and moved.
  void BuildEditedReference() {
    const std::wstring path = FromNativePath(dir_ / L"a.max");
    Run(L"box name:\"Lamp\"\nsaveMaxFile \"" + path + L"\" quiet:true\nresetMaxFile #noPrompt");
    Run(L"h = Kelvarons.AddKelvaron \"" + path + L"\"\nh.name = \"A\"");
    // The edits come after the reference is loaded, so they are local overrides and not part of
    // a.max. A dropped rename brings back Lamp; a dropped move makes pos.x differ from 5.
    Run(L"l = getNodeByName \"Lamp\"\nl.name = \"Light\"\nl.pos = [5, 0, 0]");
  }
};

TEST_F(AdvancedReset, ShowsTheChoicesKeptInTheIniFile) {
  // No AdvReset key has been written yet, so this first show gives the defaults: references chosen
  // and each box checked.
  Show();
  EXPECT_EQ(theAdvancedResetDialog->windowTitle(), "Kelvarons Advanced Reset");
  EXPECT_FALSE(theAdvancedResetDialog->isModal());
  EXPECT_TRUE(Part<QRadioButton>("referencesRadio")->isChecked());
  for (const QStringList* group : {&Categories(), &Parameters()})
    for (const QString& text : *group) {
      EXPECT_TRUE(Box(text)->isChecked()) << text.toStdString();
      EXPECT_TRUE(Box(text)->isEnabled()) << text.toStdString();
    }
  EXPECT_EQ(Part<QCheckBox>("categoryAllCheck")->checkState(), Qt::Checked);
  EXPECT_EQ(Part<QCheckBox>("parametersAllCheck")->checkState(), Qt::Checked);
  theAdvancedResetDialog->hide();

  // 2 stands for the nodes choice. The keys are written while the dialog is hidden, because the
  // next Show is what reads them.
  SetIniInt(L"AdvReset_Selection", 2);
  SetIniInt(L"AdvReset_UIShapes", 0);
  SetIniString(L"AdvReset_UIName", L"abc");
  Show();
  EXPECT_TRUE(Part<QRadioButton>("nodesRadio")->isChecked());
  EXPECT_FALSE(Part<QWidget>("categoryGroup")->isEnabled());
  EXPECT_FALSE(Part<QCheckBox>("categoryAllCheck")->isEnabled());
  EXPECT_FALSE(Box("Deleted Nodes")->isEnabled());
  EXPECT_TRUE(Box("Layer")->isEnabled());
  EXPECT_TRUE(Part<QCheckBox>("parametersAllCheck")->isEnabled());
  EXPECT_FALSE(Box("Shapes")->isChecked()) << "a disabled box keeps its state";
  EXPECT_TRUE(Box("Geometry")->isChecked());
  EXPECT_FALSE(Box("Name")->isChecked()) << "a text that is no number reads as 0";
  // Shapes is off and Geometry on, so the All box is partial although its group is disabled.
  EXPECT_EQ(Part<QCheckBox>("categoryAllCheck")->checkState(), Qt::PartiallyChecked);
}

TEST_F(AdvancedReset, AnAllBoxChecksItsGroupFromPartialAndClearsItFromChecked) {
  Show();
  auto* all = Part<QCheckBox>("categoryAllCheck");
  // The click turns Shapes off and leaves seven of eight boxes on, hence partial. The next click
  // on the All box must fill the group, and only the one after that empties it.
  Box("Shapes")->click();
  EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
  all->click();
  for (const QString& text : Categories()) EXPECT_TRUE(Box(text)->isChecked()) << text.toStdString();
  EXPECT_EQ(all->checkState(), Qt::Checked);
  all->click();
  for (const QString& text : Categories()) EXPECT_FALSE(Box(text)->isChecked()) << text.toStdString();
  EXPECT_EQ(all->checkState(), Qt::Unchecked);
  // The clicks above stay within their own group: the parameters keep their state.
  EXPECT_EQ(Part<QCheckBox>("parametersAllCheck")->checkState(), Qt::Checked);
}

TEST_F(AdvancedReset, ResetDropsOnlyTheChosenOverridesOfTheChosenScope) {
  struct Case {
    const char* what;
    bool nodes;
    QStringList checked;
    bool renameKept, moveKept;
  };
  // With Name alone, the rename goes and the move stays. With no category, no node matches in the
  // references scope, so both edits stay though their parameters are checked. The nodes scope
  // ignores the categories, so the same boxes drop both.
  const Case cases[] = {
      {"only Name, references", false, {"Geometry", "Name"}, false, true},
      {"no category, references", false, {"Name", "Transform"}, true, true},
      {"no category, nodes", true, {"Name", "Transform"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting the window makes Show open a new one for this case, over the scene built below.
    delete theManagerWindow.data();
    ResetAll();
    BuildEditedReference();
    // Both scopes get a target, the reference A in the manager and the node Light in the scene, so
    // the radio button alone decides which is used.
    Run(L"(getNodeByName \"A\").SelectedInManager = true\nselect (getNodeByName \"Light\")");
    Show();
    (c.nodes ? Part<QRadioButton>("nodesRadio") : Part<QRadioButton>("referencesRadio"))->setChecked(true);
    CheckOnly(c.checked);
    ModalAnswers answers;
    // Queued before the click, because the question is modal and the click does not return until
    // it is answered.
    answers.Box(QMessageBox::Yes);
    Part<QPushButton>("resetPushButton")->click();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Advance Reset");
    EXPECT_EQ(answers.boxes[0].text, QStringLiteral("Are you sure you want to reset the selected %1?, this operation "
                                                    "can't be undone.")
                                         .arg(c.nodes ? "nodes" : "references"));
    EXPECT_EQ(answers.boxes[0].defaultButton, QMessageBox::No);
    // Looks the node up under the name expected after the reset; a rename wrongly kept or dropped
    // gives null here.
    INode* lamp = Node(c.renameKept ? L"Light" : L"Lamp");
    ASSERT_NE(lamp, nullptr) << WStr(Run(L"for o in objects collect o.name").c_str()).ToUTF8();
    EXPECT_EQ(Run(L"(getNodeByName \"" + std::wstring(lamp->GetName()) + L"\").pos.x == 5"),
              c.moveKept ? L"true" : L"false");
    EXPECT_TRUE(theAdvancedResetDialog->isVisible()) << "the dialog stays open";
  }
}

TEST_F(AdvancedReset, NoSavesNothingAndYesSavesTheChoiceBeforeTheReset) {
  BuildEditedReference();
  Show();
  Box("Layer")->setChecked(false);
  Part<QRadioButton>("nodesRadio")->setChecked(true);
  {
    ModalAnswers answers;
    answers.Box(QMessageBox::No);
    Part<QPushButton>("resetPushButton")->click();
  }
  // -1 means the key was not written at all: No leaves the INI file alone as well as the scene.
  EXPECT_EQ(Key(L"AdvReset_UILayer"), -1);
  EXPECT_TRUE(Exists(L"Light"));
  {
    ModalAnswers answers;
    answers.Box(QMessageBox::Yes);
    Part<QPushButton>("resetPushButton")->click();
  }
  EXPECT_EQ(Key(L"AdvReset_UILayer"), 0);
  EXPECT_EQ(Key(L"AdvReset_Selection"), 2);
  // Deleted Nodes is disabled in the nodes scope, yet its kept state is saved as 1.
  EXPECT_EQ(Key(L"AdvReset_UIDeletedNodes"), 1);
}

TEST_F(AdvancedReset, EscapeHidesWithoutSavingCloseAndTheManagerClosingSave) {
  Show();
  Box("Cameras")->setChecked(false);
  // Escape drops the change: the key stays absent, and the next Show checks Cameras again.
  QTest::keyClick(theAdvancedResetDialog.data(), Qt::Key_Escape);
  EXPECT_FALSE(theAdvancedResetDialog->isVisible());
  EXPECT_EQ(Key(L"AdvReset_UICameras"), -1);
  Show();
  EXPECT_TRUE(Box("Cameras")->isChecked()) << "the next show loads the saved choice";
  Box("Cameras")->setChecked(false);
  Part<QPushButton>("closePushButton")->click();
  EXPECT_EQ(Key(L"AdvReset_UICameras"), 0);
  Show();
  Box("Lights")->setChecked(false);
  // The dialog is still open here; closing the manager must both hide it and save its choice.
  theManagerWindow->close();
  EXPECT_FALSE(theAdvancedResetDialog->isVisible());
  EXPECT_EQ(Key(L"AdvReset_UILights"), 0);
}

TEST_F(AdvancedReset, AResetWithTheManagerHiddenLeavesItAlone) {
  BuildEditedReference();
  Show();
  theManagerWindow->hide();
  Show(); // the manager's hiding closed the dialog
  QTableWidgetItem* before = Table()->item(0, 0);
  ModalAnswers answers;
  answers.Box(QMessageBox::Yes);
  Part<QPushButton>("resetPushButton")->click();
  EXPECT_TRUE(Exists(L"Lamp"));
  // The reset restored Lamp in the scene, but the hidden table still holds the same item, so its
  // rows were not rebuilt.
  EXPECT_EQ(Table()->item(0, 0), before);
}

TEST_F(AdvancedReset, TheUndoAndRedoKeysRunTheHosts) {
  Show();
  // "undo on" records the box as an undo entry, which gives the keys something to act on: Ctrl+Z
  // removes Crate and Ctrl+Alt+Z brings it back.
  Run(L"undo on (box name:\"Crate\")");
  QTest::keyClick(theAdvancedResetDialog.data(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Exists(L"Crate"));
  QTest::keyClick(theAdvancedResetDialog.data(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(Exists(L"Crate"));
}

} // namespace

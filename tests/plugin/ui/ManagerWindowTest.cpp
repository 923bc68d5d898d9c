// The manager window over real helpers: its rows, the selection kept in the
// helpers with one undo entry per change, the keyboard's undo and redo, and
// the window's life when scenes and its parent come and go.
#include "plugin/ui/ManagerFixture.h"

#include <QMainWindow>

namespace {

// Helpers A, B (proxy in the viewport) and C (inactive, under a plain node),
// A and C marked selected.
class ManagerWindow : public ManagerFixture {
protected:
  void BuildABC() {
    AddHelper(L"A");
    AddHelper(L"B");
    Run(L"(getNodeByName \"B\").UseProxyInViewport = true");
    Run(L"g = box name:\"Group\"");
    AddHelper(L"C");
    Run(L"c = getNodeByName \"C\"\nc.parent = g\nc.Active = false");
    Run(L"(getNodeByName \"A\").SelectedInManager = true\nc.SelectedInManager = true");
    theHold.ClearUndoBuffer();
  }
};

TEST_F(ManagerWindow, ListsTheHelpersInSceneOrderWithTheSelectionTheyKeep) {
  BuildABC();
  Open();
  ASSERT_TRUE(theManagerWindow);
  EXPECT_TRUE(theManagerWindow->isVisible());
  EXPECT_EQ(Rows(), QStringList({"A *", "B", "C *"}));
  QTableWidget* table = Table();
  EXPECT_EQ(table->item(1, 2)->text(), "Yes"); // B's proxy in the viewport
  EXPECT_EQ(table->item(2, 1)->text(), "No");  // C inactive
  EXPECT_EQ(table->item(0, 4)->text(), QString::fromStdWString(PathOf(L"A.max")));
  EXPECT_EQ(Widget<QCheckBox>("activeCheck")->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(Widget<QLineEdit>("nameEdit")->text(), "<Multiple Selected>");
  EXPECT_EQ(theHold.UndoCount(), 0) << "showing the stored selection is no user change";
}

TEST_F(ManagerWindow, AClickIsOneSelectionEntryThatTheKeyboardUndoesAndRedoes) {
  BuildABC();
  Open();
  ClickRow(1);
  EXPECT_EQ(Rows(), QStringList({"A", "B *", "C"}));
  EXPECT_EQ(theHold.UndoCount(), 1);
  EXPECT_EQ(WStr(theHold.UndoName().data()).ToUTF8(), "Kelvaron Selection Change");
  EXPECT_EQ(SelectedInManager(L"A"), 0);
  EXPECT_EQ(SelectedInManager(L"B"), 1);
  EXPECT_EQ(SelectedInManager(L"C"), 0);
  for (const char* name : {"reloadButton", "removeButton", "resetButton", "duplicateButton", "mergeButton"})
    EXPECT_TRUE(Widget<QToolButton>(name)->isEnabled()) << name;
  EXPECT_EQ(Widget<QLineEdit>("nameEdit")->text(), "B");

  Table()->setFocus();
  QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Rows(), QStringList({"A *", "B", "C *"}));
  EXPECT_EQ(theHold.RedoCount(), 1) << "the rebuild after the undo keeps the redo";
  QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Rows(), QStringList({"A", "B *", "C"}));
}

TEST_F(ManagerWindow, ANewReferenceAddsItsRowAndTheSelectionSurvivesASaveAndReopen) {
  AddHelper(L"A");
  Open();
  AddHelper(L"B");
  EXPECT_EQ(Rows(), QStringList({"A", "B"}));
  ClickRow(1);
  const std::wstring scene = PathOf(L"scene.max");
  Run(L"saveMaxFile \"" + scene + L"\" quiet:true\nresetMaxFile #noPrompt");
  EXPECT_EQ(Rows(), QStringList());
  Run(L"loadMaxFile \"" + scene + L"\" quiet:true");
  EXPECT_EQ(Rows(), QStringList({"A", "B *"}));
  theManagerWindow->close();
  Open();
  EXPECT_EQ(Rows(), QStringList({"A", "B *"}));
}

TEST_F(ManagerWindow, AnArgumentIsACountErrorAndMakesNoWindow) {
  EXPECT_NE(ErrorOf(L"OpenKelvaronsManager 1").find(L"Argument count error: OpenKelvaronsManager wanted 0, got 1"),
            std::wstring::npos);
  EXPECT_FALSE(theManagerWindow);
}

TEST_F(ManagerWindow, OutlivesItsParentAndNodesThatLeaveTheSceneUnannounced) {
  auto* main = new QMainWindow();
  main->setWindowTitle("kvhost");
  SetMAXHWnd(reinterpret_cast<HWND>(main->winId()));
  AddHelper(L"A");
  Open();
  ASSERT_TRUE(theManagerWindow);
  EXPECT_EQ(theManagerWindow->parentWidget(), main);
  delete main;
  SetMAXHWnd(nullptr);
  EXPECT_FALSE(theManagerWindow);
  AddHelper(L"B"); // asks the gone window for a refresh
  Open();
  ASSERT_TRUE(theManagerWindow);
  EXPECT_EQ(Rows(), QStringList({"A", "B"}));

  // B deleted inside an undoable step, undone (listed again), redone and the
  // undo buffer cleared: the node is freed and its row counts as empty.
  Run(L"undo on delete (getNodeByName \"B\")");
  Run(L"max undo");
  EXPECT_EQ(Rows(), QStringList({"A", "B"}));
  Run(L"max redo");
  theHold.ClearUndoBuffer();
  ClickRow(1);
  ClickRow(0);
  EXPECT_EQ(SelectedInManager(L"A"), 1);
}

} // namespace

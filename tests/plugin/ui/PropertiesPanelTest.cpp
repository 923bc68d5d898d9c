// The properties panel over the selected helpers, the panel's check boxes,
// the keyboard filter beside line edits, and the window's geometry in the
// INI file through every way of closing it.
#include "plugin/ui/ManagerFixture.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/ToolIcons.h"
#include "util/IniSettings.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <functional>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own. They set up helpers
// by script, open the window and read its widgets, so what they compare is what a user would see.
class PropertiesPanel : public ManagerFixture {};

// The first four members set a scene up; those from name on are what the widgets must show once
// the window is open.
struct PanelCase {
  const char* what;
  // Helpers as name:file, then a script run on them; selected: the names.
  std::vector<std::pair<std::wstring, std::wstring>> helpers;
  // Runs before any helper is marked selected; an empty script is skipped.
  std::wstring script;
  // An empty list also means that the whole panel must be disabled, even when the scene holds
  // helpers.
  std::vector<std::wstring> selected;
  QString name;
  bool nameEnabled;
  // The bare file name: the edit holds a path in the test's temporary folder, which differs from
  // run to run.
  QString file;
  QString proxy;
  Qt::CheckState active;
  Qt::CheckState persist;
  bool comboEnabled;
  // Equal to the reload type the selection shares; -1 is Qt's index for no current item, wanted
  // for mixed types and for no selection.
  int comboIndex;
};

TEST_F(PropertiesPanel, SummarisesTheSelectedHelpers) {
  // Gives a parenthesised node expression, so that a property can be appended: a(L"A") + L".Active
  // = false" becomes (getNodeByName "A").Active = false.
  const auto a = [](const wchar_t* n) { return L"(getNodeByName \"" + std::wstring(n) + L"\")"; };
  // A field shows a value only when all selected helpers agree on it. Files a, b, a must give an
  // empty field although the first and the last match, so comparing those two is not enough. One
  // persistent helper of two makes the check box partial and still enables the combo, whose types
  // 1 and 2 then give index -1.
  const PanelCase cases[] = {
      {"an empty scene", {}, L"", {}, "", false, "", "", Qt::Unchecked, Qt::Unchecked, false, -1},
      {"one helper", {{L"A", L"x"}}, a(L"A") + L".PersistRef = true\n" + a(L"A") + L".PersistReloadType = 2",
       {L"A"}, "A", true, "x.max", "", Qt::Checked, Qt::Checked, true, 2},
      {"file names a, b, a", {{L"A", L"a"}, {L"B", L"b"}, {L"C", L"a"}}, L"", {L"A", L"B", L"C"},
       "<Multiple Selected>", false, "", "", Qt::Checked, Qt::Unchecked, false, 0},
      {"one file, two proxies", {{L"A", L"a"}, {L"B", L"a"}},
       a(L"A") + L".ProxyFileName = \"p\"\n" + a(L"B") + L".ProxyFileName = \"q\"", {L"A", L"B"},
       "<Multiple Selected>", false, "a.max", "", Qt::Checked, Qt::Unchecked, false, 0},
      {"active mixed", {{L"A", L"a"}, {L"B", L"b"}}, a(L"B") + L".Active = false", {L"A", L"B"},
       "<Multiple Selected>", false, "", "", Qt::PartiallyChecked, Qt::Unchecked, false, 0},
      {"all inactive", {{L"A", L"a"}, {L"B", L"b"}}, a(L"A") + L".Active = false\n" + a(L"B") + L".Active = false",
       {L"A", L"B"}, "<Multiple Selected>", false, "", "", Qt::Unchecked, Qt::Unchecked, false, 0},
      {"reload types 1 and 2, one persistent", {{L"A", L"a"}, {L"B", L"b"}},
       a(L"A") + L".PersistReloadType = 1\n" + a(L"B") + L".PersistReloadType = 2\n" + a(L"B") + L".PersistRef = true",
       {L"A", L"B"}, "<Multiple Selected>", false, "", "", Qt::Checked, Qt::PartiallyChecked, true, -1},
      {"reload type 1 on all", {{L"A", L"a"}, {L"B", L"b"}},
       a(L"A") + L".PersistReloadType = 1\n" + a(L"B") + L".PersistReloadType = 1", {L"A", L"B"},
       "<Multiple Selected>", false, "", "", Qt::Checked, Qt::Unchecked, false, 1},
      {"none of two selected", {{L"A", L"a"}, {L"B", L"b"}}, L"", {}, "", false, "", "", Qt::Unchecked,
       Qt::Unchecked, false, -1},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse the names A, B and C; a helper left from the case before could be the one
    // getNodeByName finds, and its selection would count too.
    ResetAll();
    for (const auto& [name, file] : c.helpers) AddHelper(name, file);
    if (!c.script.empty()) Run(c.script);
    // AddHelper leaves each helper unselected, so just the names listed here make up the selection
    // the panel summarises.
    for (const std::wstring& name : c.selected) Run(a(name.c_str()) + L".SelectedInManager = true");
    Open();
    auto* name = Widget<QLineEdit>("nameEdit");
    EXPECT_EQ(Widget<QWidget>("propertiesPanel")->isEnabled(), !c.selected.empty());
    EXPECT_EQ(name->text(), c.name);
    EXPECT_EQ(name->isEnabled(), c.nameEnabled);
    EXPECT_EQ(QFileInfo(Widget<QLineEdit>("fileNameEdit")->text()).fileName(), c.file);
    EXPECT_EQ(Widget<QLineEdit>("proxyFileNameEdit")->text(), c.proxy);
    EXPECT_EQ(Widget<QCheckBox>("activeCheck")->checkState(), c.active);
    EXPECT_EQ(Widget<QCheckBox>("persistCheck")->checkState(), c.persist);
    EXPECT_EQ(Widget<QComboBox>("reloadTypeCombo")->isEnabled(), c.comboEnabled);
    EXPECT_EQ(Widget<QComboBox>("reloadTypeCombo")->currentIndex(), c.comboIndex);
  }
}

// Starting from partial, three clicks must give checked, unchecked, checked. Qt's own tristate
// cycle would pass through partial again. Mouse and space key are both tried because they reach
// the box through different events.
TEST(DisplayTristateCheckBox, AClickNeverMakesThePartialState) {
  for (const bool space : {false, true}) {
    SCOPED_TRACE(space ? "space key" : "mouse");
    DisplayTristateCheckBox box(QStringLiteral("Active"), nullptr);
    box.adjustSize();
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Set before the spy exists, so that this change is not among the three signals counted below.
    box.setCheckState(Qt::PartiallyChecked);
    QSignalSpy spy(&box, &QCheckBox::stateChanged);
    std::vector<Qt::CheckState> states;
    for (int i = 0; i < 3; ++i) {
      if (space) QTest::keyClick(&box, Qt::Key_Space);
      else QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, box.rect().center());
      states.push_back(box.checkState());
    }
    EXPECT_EQ(states, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked}));
    ASSERT_EQ(spy.count(), 3);
    // The signal carries the state as an int, and 1 is Qt::PartiallyChecked; this also catches a
    // partial state that was passed through between two clicks.
    for (const QList<QVariant>& signal : spy) EXPECT_NE(signal.at(0).toInt(), 1);
  }
}

// One shortcut serves two undo histories, the line edit's and the scene's. The undo count of
// theHold tells which one took the key: unchanged means the edit did, one less means the scene
// did.
TEST_F(PropertiesPanel, UndoKeysGoToAnEditThatCanUseThemAndToTheSceneOtherwise) {
  AddHelper(L"A");
  Open();
  ClickRow(0);
  ASSERT_EQ(theHold.UndoCount(), 1);
  auto* name = Widget<QLineEdit>("nameEdit");
  name->setFocus();
  // Typing gives the edit something to undo: the key is the edit's.
  QTest::keyClicks(name, "x");
  // Sent to the window while the name edit has the focus, so the choice depends on the focused
  // edit and not on the receiver of the event.
  QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(theHold.UndoCount(), 1);
  // Nothing left to undo in the edit: the key undoes the selection change.
  name->setText("A");
  // QLineEdit's setText clears the edit's own history, so the same key with the same focus now has
  // to reach the scene.
  QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_EQ(Rows(), QStringList({"A"}));
}

TEST_F(PropertiesPanel, EnterInAFieldPressesNoButton) {
  AddHelper(L"A");
  Open();
  ClickRow(0);
  // Emptied after the row click, so that an OnBrowseFile found below can only come from the Return
  // key.
  the_listener->ClearText();
  auto* file = Widget<QLineEdit>("fileNameEdit");
  file->setFocus();
  QTest::keyClick(file, Qt::Key_Return);
  EXPECT_EQ(Listener().find("OnBrowseFile"), std::string::npos) << Listener();
}

struct GeometryCase {
  const char* what;
  // The keys written before the window opens; a key left out must give the default, 720 x 400 at
  // 200, 200.
  std::vector<std::pair<const wchar_t*, int>> stored;
  QSize size;
  QPoint pos;
};

TEST_F(PropertiesPanel, GeometryComesFromTheIniFileAndGoesBackOnEveryClose) {
  // A size of zero or less falls back to its default, each dimension by itself: width 0 with
  // height 380 opens as 720 x 380. A negative position is kept, as a screen left of the main one
  // has negative coordinates.
  const GeometryCase cases[] = {
      {"no keys", {}, QSize(720, 400), QPoint(200, 200)},
      {"width 0", {{L"DlgSizeX", 0}, {L"DlgSizeY", 380}}, QSize(720, 380), QPoint(200, 200)},
      {"width -5, x -300", {{L"DlgSizeX", -5}, {L"DlgPosX", -300}}, QSize(720, 400), QPoint(-300, 200)},
  };
  // Three separate routes to the same close: the window's action, the script interface and the
  // keyboard. Each must save the geometry, so each runs with every stored case.
  const std::pair<const char*, std::function<void()>> closings[] = {
      {"&Close", [] { Widget<QAction>("closeAction")->trigger(); }},
      {"CloseManager", [] { Run(L"Kelvarons.CloseManager()"); }},
      {"Escape", [] { QTest::keyClick(theManagerWindow.data(), Qt::Key_Escape); }},
  };
  for (const auto& [how, close] : closings)
    for (const GeometryCase& c : cases) {
      SCOPED_TRACE(std::string(how) + ", " + c.what);
      // A closed window is hidden but still exists, so it is deleted to make the next Open build a
      // new one. The INI file goes too, or the keys saved by the last close would stand in for
      // missing ones.
      delete theManagerWindow.data();
      std::filesystem::remove(dir_ / "host.ini");
      for (const auto& [key, value] : c.stored) SetIniInt(key, value);
      Open();
      EXPECT_EQ(theManagerWindow->size(), c.size);
      EXPECT_EQ(theManagerWindow->frameGeometry().topLeft(), c.pos);
      EXPECT_EQ(Run(L"Kelvarons.IsManagerOpen()"), L"true");
      // Unlike the opening size of any case, so finding 500 x 360 in the file proves that the
      // close wrote it.
      theManagerWindow->resize(500, 360);
      close();
      EXPECT_FALSE(theManagerWindow->isVisible());
      EXPECT_EQ(Run(L"Kelvarons.IsManagerOpen()"), L"false");
      int width = 0, height = 0, x = 0;
      // Checks that the keys exist before their values are compared; in the case without stored
      // keys, only the close can have made them.
      EXPECT_TRUE(GetIniInt(L"DlgSizeX", width) && GetIniInt(L"DlgSizeY", height) && GetIniInt(L"DlgPosX", x));
      EXPECT_EQ(QSize(width, height), QSize(500, 360));
      EXPECT_EQ(x, c.pos.x());
      // Closed, the window hears no scene notification: a file open rebuilds
      // nothing.
      AddHelper(L"Late");
      BroadcastNotification(NOTIFY_FILE_POST_OPEN, nullptr);
      // The scene was empty when the window opened, so a rebuild would show here as one row, Late.
      EXPECT_EQ(Table()->rowCount(), 0);
      // Late has to go before the next round, whose new window would list it and break the check
      // for zero rows.
      ResetAll();
    }
}

// Sizes scale with dpi / 96 from a base of 20 and 28, halves rounding up: 108 dpi is a factor of
// 1.125, so 22.5 becomes 23 and 31.5 becomes 32. At 72 dpi and at 0 the base stays.
TEST(ToolButtonSizes, FollowTheScreensDpiNeverBelowTheBase) {
  const std::pair<double, ToolButtonSizes> cases[] = {
      {96, {20, 28}}, {108, {23, 32}}, {120, {25, 35}}, {144, {30, 42}}, {72, {20, 28}}, {0, {20, 28}}};
  for (const auto& [dpi, sizes] : cases) {
    SCOPED_TRACE(dpi);
    const ToolButtonSizes got = ToolButtonSizesFor(dpi);
    EXPECT_EQ(got.icon, sizes.icon);
    EXPECT_EQ(got.button, sizes.button);
  }
}

} // namespace

// The manager's commands on references to real scene files: the panel's
// switches and fields as one undo entry each, the confirmed commands answered
// No and Yes, add, reload and duplicate, and the context menu.
#include "plugin/ui/ManagerFixture.h"
#include "plugin/ui/ModalAnswers.h"

#include "win/ShellExecute.h"

#include "util/IniSettings.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Runs the manager window's commands against a scene built by script and checks the result in the
// scene, the table and the undo buffer. A typical test writes source files, adds references to
// them, opens the window, selects rows and then clicks a widget or calls a slot. SaveSource
// empties the scene, so source files have to be written before the references are added. Modal
// questions are answered through a ModalAnswers object filled before the command, since the
// command blocks until it has its answer. Tests that loop over cases reset the scene for each one,
// so row numbers start again from 0.
class ManagerCommands : public ManagerFixture {
protected:
  // Writes a scene of the boxes named to file and empties the scene.
  std::wstring SaveSource(const wchar_t* file, std::initializer_list<const wchar_t*> boxes) {
    const std::wstring path = FromNativePath(dir_ / file);
    // The reset before keeps earlier nodes out of the file; the one after leaves an empty scene,
    // so that a box found later can only have come through a reference.
    std::wstring script = L"resetMaxFile #noPrompt\n";
    for (const wchar_t* name : boxes) script += L"box name:\"" + std::wstring(name) + L"\"\n";
    Run(script + L"saveMaxFile \"" + path + L"\" quiet:true\nresetMaxFile #noPrompt");
    return path;
  }

  // A loaded reference to path whose helper node is named name.
  void AddReference(const std::wstring& name, const std::wstring& path) {
    // The row is deselected in the manager so that SelectRows alone decides what a command acts
    // on.
    Run(L"h = Kelvarons.AddKelvaron \"" + path + L"\"\nh.name = \"" + name + L"\"\nh.SelectedInManager = false");
  }

  // Selects exactly the rows given, as clicks would.
  static void SelectRows(std::initializer_list<int> rows) {
    // Clears first and then adds row by row, so an empty list leaves nothing selected.
    QTableWidget* table = Table();
    table->clearSelection();
    for (int row : rows)
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  static std::string UndoName() { return WStr(theHold.UndoName().data()).ToUTF8(); }
  // An edit that loads or unloads clears the undo buffer, its own entry with
  // it; one that does not is one entry. Never anything in between.
  static bool WholeEntryOrNone() {
    // A count of 0 covers the cleared buffer. Otherwise the latest entry must be the command's
    // own, which rules out an entry left over from part of a load.
    return theHold.UndoCount() == 0 || UndoName() == "Kelvaron Parameter Change";
  }
  // Gives 1 for the script's "true" and 0 for any other text, so the values of two helpers can be
  // added: a sum of 2 means both are on.
  static int Param(const wchar_t* node, const wchar_t* param) {
    return Run(L"(getNodeByName \"" + std::wstring(node) + L"\")." + param) == L"true" ? 1 : 0;
  }
  // Whether the next PopulateReferences rebuilds the rows: a rebuild makes
  // new items, which lack the mark (a new item may take a freed one's
  // address, so the address tells nothing).
  static constexpr int kMarkRole = Qt::UserRole + 77;
  // Needs at least one row, and is called after the selection is made, so that only the command
  // under test can replace the item.
  static void MarkFirstItem() { Table()->item(0, 0)->setData(kMarkRole, true); }
  static bool FirstItemRebuilt() { return !Table()->item(0, 0)->data(kMarkRole).isValid(); }
};

TEST_F(ManagerCommands, ASwitchWritesEverySelectedHelperInOneEntryThatUndoRestores) {
  // A load or unload clears the undo buffer, the open entry with it, so a
  // switch that loads is not undoable at all; the others are undone here.
  struct Case {
    const char* box;
    const wchar_t* param;
    bool loads;
  };
  // Active and UseProxyInViewport change which nodes are in the scene, so they load; the other
  // four write a parameter alone and must be undoable.
  const Case cases[] = {{"activeCheck", L"Active", true},          {"useNamePrefixCheck", L"UseNamePrefix", false},
                        {"proxyViewportCheck", L"UseProxyInViewport", true},
                        {"proxyRenderCheck", L"UseProxyInRender", false},
                        {"persistCheck", L"PersistRef", false},    {"overlayCheck", L"Overlay", false}};
  const std::wstring a = SaveSource(L"a.max", {L"Lamp"});
  const std::wstring b = SaveSource(L"b.max", {L"Post"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ResetAll();
    AddReference(L"A", a);
    AddReference(L"B", b);
    // One helper on and the other off makes the box partial, the state in which a wrong write or a
    // wrong undo shows on one of the two.
    Run(L"(getNodeByName \"A\")." + std::wstring(c.param) + L" = true\n(getNodeByName \"B\")." + c.param +
        L" = false");
    Open();
    SelectRows({0, 1});
    auto* box = Widget<QCheckBox>(c.box);
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    const int entries = theHold.UndoCount();
    (theManagerWindow.data()->*(&KelvaronsQtManager::OnOverlayToggled))(Qt::PartiallyChecked);
    // Together with the direct slot call above, this covers both ways a partial state can arrive;
    // neither may reach the helpers or the undo buffer.
    box->setCheckState(Qt::PartiallyChecked); // as a refresh over the mixed selection sets it
    EXPECT_EQ(theHold.UndoCount(), entries) << "the partial state writes nothing";

    // A click on a partial box goes to Checked, so B is switched on while A, already on, stays so:
    // the sum goes from 1 to 2.
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(Param(L"A", c.param) + Param(L"B", c.param), 2);
    // The load may have emptied the undo buffer, so comparing with the earlier count, or undoing,
    // would prove nothing for these switches.
    if (c.loads) {
      EXPECT_TRUE(WholeEntryOrNone()) << UndoName();
      continue;
    }
    EXPECT_EQ(UndoName(), "Kelvaron Parameter Change");
    EXPECT_EQ(theHold.UndoCount(), entries + 1);
    // One undo has to bring back the mixed state, A on and B off, and not one common value for
    // both.
    QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Param(L"A", c.param), 1);
    EXPECT_EQ(Param(L"B", c.param), 0);
  }
}

TEST_F(ManagerCommands, ActiveOffUnloadsOnLoadsAndLeavesNothingHalfUndoable) {
  AddReference(L"A", SaveSource(L"a.max", {L"Lamp"}));
  Open();
  SelectRows({0});
  auto* active = Widget<QCheckBox>("activeCheck");
  active->click();
  EXPECT_FALSE(Exists(L"Lamp"));
  EXPECT_EQ(Table()->item(0, 1)->text(), "No");
  active->click();
  EXPECT_TRUE(Exists(L"Lamp"));
  // The third click leaves the reference off. Were an older entry still in the buffer, the undo
  // below could switch it on again and load Lamp.
  active->click();
  Table()->setFocus();
  QTest::keyClick(theManagerWindow.data(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Exists(L"Lamp")) << "the unload cleared the undo buffer";
  EXPECT_EQ(Param(L"A", L"Active"), 0);
}

TEST_F(ManagerCommands, PersistEnablesTheReloadSettingAtOnceWhichWritesWithoutARebuild) {
  AddHelper(L"A");
  Open();
  SelectRows({0});
  auto* combo = Widget<QComboBox>("reloadTypeCombo");
  EXPECT_FALSE(combo->isEnabled());
  Widget<QCheckBox>("persistCheck")->click();
  // The selection is not touched between the click and this check, so the switch itself has to
  // update the combo box.
  EXPECT_TRUE(combo->isEnabled());
  const int entries = theHold.UndoCount();
  // The index is written as the parameter's value, so index 2 must read back as 2, in an undo
  // entry of its own.
  combo->setCurrentIndex(2);
  EXPECT_EQ(Run(L"(getNodeByName \"A\").PersistReloadType"), L"2");
  EXPECT_EQ(theHold.UndoCount(), entries + 1);
  Widget<QCheckBox>("persistCheck")->click();
  EXPECT_FALSE(combo->isEnabled());
}

TEST_F(ManagerCommands, AFileNameFieldWritesOnlyARealChangeToEverySelectedHelper) {
  const std::wstring a = SaveSource(L"a.max", {L"Lamp"});
  const std::wstring b = SaveSource(L"b.max", {L"Post"});
  struct Case {
    const char* what;
    std::wstring typed; // empty with touched false: an untouched editingFinished
    bool touched;
    bool writes;
  };
  // In the first case A, B and C hold a's path already, so typing it again must not write. In the
  // second C holds b: typing b changes A and B, and one differing helper is enough to cause a
  // write.
  const Case cases[] = {{"every helper holds the text", a, true, false},
                        {"one of three differs", b, true, true},
                        {"empty text clears the names", L"", true, true},
                        {"untouched field", L"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    AddReference(L"A", a);
    AddReference(L"B", a);
    // C starts as a plain helper and gets its path by script, which brings it level with A and B
    // before the case's own change.
    AddHelper(L"C", L"a");
    Run(L"(getNodeByName \"C\").FileName = \"" + a + L"\"");
    // The setup hangs on the case's text, so that text must be changed in both places.
    if (std::string(c.what) == "one of three differs") Run(L"(getNodeByName \"C\").FileName = \"" + b + L"\"");
    Open();
    SelectRows({0, 1, 2});
    auto* field = Widget<QLineEdit>("fileNameEdit");
    const int entries = theHold.UndoCount();
    MarkFirstItem();
    if (c.touched) {
      field->setFocus();
      field->selectAll();
      // keyClicks with an empty string sends no key, so the selected text is deleted with a key
      // press to make this a real edit.
      if (c.typed.empty()) {
        QTest::keyClick(field, Qt::Key_Delete);
      } else {
        QTest::keyClicks(field, QString::fromStdWString(c.typed));
      }
    }
    // Sent by hand to stand for leaving the field; in the untouched case this is all that happens,
    // and it must not clear the file names.
    emit field->editingFinished();
    EXPECT_FALSE(field->isModified());
    // The rows are rebuilt exactly when something was written, so an unchanged field costs no
    // refresh.
    EXPECT_EQ(FirstItemRebuilt(), c.writes);
    if (!c.writes) {
      EXPECT_EQ(theHold.UndoCount(), entries);
      continue;
    }
    // A reload from the new file clears the undo buffer, the entry with it.
    EXPECT_TRUE(WholeEntryOrNone()) << UndoName();
    for (const wchar_t* node : {L"A", L"B", L"C"})
      EXPECT_EQ(Run(L"(getNodeByName \"" + std::wstring(node) + L"\").FileName"),
                L"\"" + c.typed + L"\"");
    // Post is the box in b.max. It appears when b was typed and is absent when the names were
    // emptied.
    EXPECT_EQ(Exists(L"Post"), !c.typed.empty()) << "the references reload from the new file";
  }
}

TEST_F(ManagerCommands, TheNameFieldRenamesOneSelectedNodeOnly) {
  struct Case {
    const char* what;
    std::initializer_list<int> rows;
    QString typed;
    bool renames;
  };
  // The typed text is trimmed before it is compared: "   " becomes empty and "  A " becomes the
  // present name, so neither renames, while " Street " gives Street.
  const Case cases[] = {{"two rows", {0, 1}, "Street", false},
                        {"blank", {0}, "   ", false},
                        {"same name after trimming", {0}, "  A ", false},
                        {"a real rename", {0}, " Street ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    AddHelper(L"A");
    AddHelper(L"B");
    Open();
    SelectRows(c.rows);
    auto* name = Widget<QLineEdit>("nameEdit");
    const int entries = theHold.UndoCount();
    name->setText(c.typed);
    // setText clears the field's modified flag, so it is set again to make the text count as typed
    // by the user.
    name->setModified(true);
    emit name->editingFinished();
    EXPECT_FALSE(name->isModified());
    EXPECT_EQ(Exists(L"Street"), c.renames);
    EXPECT_EQ(theHold.UndoCount(), entries + (c.renames ? 1 : 0));
    if (c.renames) {
      // The star marks a selected row: the row shows the new name and is still selected.
      EXPECT_EQ(Rows().first(), "Street *");
    }
  }
}

TEST_F(ManagerCommands, BrowseAsksOnlyWithASelectionAndCancelChangesNothing) {
  const std::wstring b = SaveSource(L"b.max", {L"Post"});
  AddReference(L"A", SaveSource(L"a.max", {L"Lamp"}));
  Open();
  ModalAnswers answers;
  theManagerWindow->OnBrowseFile(); // no row selected: no dialog
  SelectRows({0});
  // An empty path stands for Cancel in the file dialog.
  answers.File(QString());
  theManagerWindow->OnBrowseFile();
  EXPECT_TRUE(Exists(L"Lamp"));
  answers.File(QString::fromStdWString(b));
  theManagerWindow->OnBrowseFile();
  // Three calls but two captions: the call without a selection opened no dialog.
  EXPECT_EQ(answers.fileCaptions, std::vector<QString>({"Select Reference File", "Select Reference File"}));
  EXPECT_TRUE(Exists(L"Post"));
  EXPECT_FALSE(Exists(L"Lamp"));
  EXPECT_EQ(theHold.UndoCount(), 0) << "the reload from the new file clears the undo buffer";
}

TEST_F(ManagerCommands, ConfirmedCommandsDoNothingOnNoAndActOnYes) {
  struct Case {
    const char* what;
    void (KelvaronsQtManager::*slot)();
    QString title;
    // Run after Yes alone; what No must leave is the same for the four commands and is checked at
    // the end of the loop.
    std::function<void()> check;
  };
  const std::wstring source = PathOf(L"a.max");
  const Case cases[] = {
      {"remove", &KelvaronsQtManager::OnRemovePressed, "Remove Reference",
       [] {
         EXPECT_FALSE(Exists(L"A"));
         EXPECT_FALSE(Exists(L"Lamp"));
       }},
      {"reset", &KelvaronsQtManager::OnResetPressed, "Reset Reference",
       [] {
         EXPECT_TRUE(Exists(L"Lamp")) << "the local rename is dropped";
         EXPECT_FALSE(Exists(L"Light"));
       }},
      {"merge", &KelvaronsQtManager::OnMergePressed, "Merge Reference",
       [] {
         EXPECT_FALSE(Exists(L"A"));
         EXPECT_TRUE(Exists(L"Light")) << "a plain node now";
         EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"0");
       }},
      {"overwrite", &KelvaronsQtManager::OnContextMenuOverwrite, "Overwrite Reference",
       [source] {
         // Loading the source file in place of the scene looks at the file itself: Light in it
         // shows that the rename was written there.
         Run(L"resetMaxFile #noPrompt\nloadMaxFile \"" + source + L"\" quiet:true");
         EXPECT_TRUE(Exists(L"Light")) << "the file holds the local rename";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
      ResetAll();
      // The file is written again for each answer, because the overwrite case changes it.
      AddReference(L"A", SaveSource(L"a.max", {L"Lamp"}));
      // This local edit tells the commands apart: reset drops it, merge keeps it on a plain node
      // and overwrite puts it into the file.
      Run(L"(getNodeByName \"Lamp\").name = \"Light\"");
      Open();
      SelectRows({0});
      ModalAnswers answers;
      answers.Box(answer);
      (theManagerWindow.data()->*c.slot)();
      ASSERT_EQ(answers.boxes.size(), 1u);
      EXPECT_EQ(answers.boxes[0].title, c.title);
      EXPECT_TRUE(answers.boxes[0].text.endsWith("?, this operation can't be undone.")) << answers.boxes[0].text.toStdString();
      EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
      EXPECT_EQ(answers.boxes[0].defaultButton, QMessageBox::No);
      if (answer == QMessageBox::Yes) {
        c.check();
        continue;
      }
      // After No the reference and its local rename must both still be there; Lamp would mean that
      // the reference had been reset.
      EXPECT_TRUE(Exists(L"A"));
      EXPECT_TRUE(Exists(L"Light"));
      EXPECT_FALSE(Exists(L"Lamp"));
    }
  }
}

TEST_F(ManagerCommands, MergeWithAProxyShownInTheViewportWarnsAndMergesAll) {
  const std::wstring files[] = {SaveSource(L"A.max", {L"ABox"}), SaveSource(L"B.max", {L"BBox"}),
                                 SaveSource(L"C.max", {L"CBox"})};
  const std::wstring proxy = SaveSource(L"proxy.max", {L"Stand"});
  AddReference(L"A", files[0]);
  AddReference(L"B", files[1]);
  AddReference(L"C", files[2]);
  // Only B shows a proxy, so one such reference among three is enough to change the question.
  Run(L"b = getNodeByName \"B\"\nb.ProxyFileName = \"" + proxy + L"\"\nb.UseProxyInViewport = true");
  Open();
  SelectRows({0, 1, 2});
  ModalAnswers answers;
  answers.Box(QMessageBox::Yes);
  theManagerWindow->OnMergePressed();
  ASSERT_EQ(answers.boxes.size(), 1u);
  // Another title and a warning icon replace the plain merge question, which is asked once for the
  // whole selection.
  EXPECT_EQ(answers.boxes[0].title, "Merge References and Proxies");
  EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
  EXPECT_EQ(answers.boxes[0].defaultButton, QMessageBox::No);
  EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"0");
  // B is merged as shown, with Stand from its proxy file, while A and C give the boxes of their
  // own files.
  EXPECT_TRUE(Exists(L"ABox") && Exists(L"Stand") && Exists(L"CBox"));
  EXPECT_EQ(Rows(), QStringList());
}

TEST_F(ManagerCommands, AHelperDeletedWhileTheRemoveQuestionIsOpenIsSkipped) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) AddHelper(name);
  Open();
  SelectRows({0, 1, 2});
  ModalAnswers answers;
  // The zero timer fires when an event loop next runs, which is the question's own. B is thus
  // deleted after the command has started but before Yes is acted on, and the command has to skip
  // it while still removing A and C.
  QTimer::singleShot(0, [this] { Run(L"delete (getNodeByName \"B\")"); });
  answers.Box(QMessageBox::Yes);
  theManagerWindow->OnRemovePressed();
  EXPECT_EQ(Run(L"Kelvarons.NumKelvarons()"), L"0");
  EXPECT_EQ(Rows(), QStringList());
}

// The window's Reload and the script interface's give the same scene: the
// local edit kept, the source's change taken.
TEST_F(ManagerCommands, ReloadFromTheWindowIsTheScriptInterfacesReload) {
  const std::wstring path = SaveSource(L"a.max", {L"Lamp"});
  const std::wstring changed = SaveSource(L"changed.max", {L"Lamp", L"Post"});
  std::wstring dumps[2];
  for (int fromWindow = 0; fromWindow < 2; ++fromWindow) {
    SCOPED_TRACE(fromWindow ? "window" : "script");
    // The pass before replaced a.max with the changed file, so it is written anew; otherwise the
    // second pass would have no change to take.
    SaveSource(L"a.max", {L"Lamp"});
    AddReference(L"A", path);
    Run(L"(getNodeByName \"Lamp\").pos = [5, 0, 0]");
    // The old file is deleted first because the script's copyFile does not overwrite. The new one
    // has Lamp and Post, so Post shows that the source was read again.
    Run(L"deleteFile \"" + path + L"\"\ncopyFile \"" + changed + L"\" \"" + path + L"\"");
    if (fromWindow) {
      Open();
      SelectRows({0});
      theManagerWindow->OnReloadPressed();
    } else {
      // Script indices start at 1, so this is the same reference as row 0 in the window.
      Run(L"Kelvarons.ReloadKelvarons #(1)");
    }
    dumps[fromWindow] = Run(L"for o in objects collect #(o.name, o.pos)");
    EXPECT_EQ(Run(L"(getNodeByName \"Lamp\").pos"), L"[5,0,0]");
    EXPECT_TRUE(Exists(L"Post"));
    // The script pass comes first and opens no window, hence the test for null.
    if (theManagerWindow) theManagerWindow->close();
    ResetAll();
  }
  // Names and positions of all objects are compared as text, so the order in which the nodes were
  // made has to match as well.
  EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(ManagerCommands, AddWithTwoFilesChosenSelectsExactlyTheNewRows) {
  SaveSource(L"north.max", {L"Tower"});
  SaveSource(L"east.max", {L"Gate"});
  AddHelper(L"old");
  // The old helper is selected beforehand so that the test can see it lose its selection when the
  // new ones are added.
  Run(L"(getNodeByName \"old\").SelectedInManager = true");
  const std::wstring folder = FromNativePath(dir_);
  // Answers the file dialog in place of a user: go to the folder, pick two files, press OK. The
  // folder is captured by value, so the policy does not depend on this function's variables.
  SetOpenFileDialogPolicy([folder](const OpenFileDialogView&) {
    return std::vector<OpenFileStep>{OpenFileStep::ChangeFolder(folder),
                                     OpenFileStep::SelectFiles({L"north.max", L"east.max"}),
                                     OpenFileStep::Press(IDOK)};
  });
  Open();
  Widget<QToolButton>("addButton")->click();
  // The new rows come in the order the files were chosen, north before east, and they alone carry
  // the star of a selected row.
  EXPECT_EQ(Rows(), QStringList({"old", "north *", "east *"}));
  EXPECT_TRUE(Exists(L"Tower") && Exists(L"Gate"));
}

TEST_F(ManagerCommands, DuplicateTakesTheSelectedReferencesEvenBehindAModifier) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) AddHelper(name);
  Open();
  SelectRows({1, 3});
  theManagerWindow->OnDuplicatePressed();
  // Rows 1 and 3 are B and D; their copies are appended, and the selection moves from the
  // originals to them.
  EXPECT_EQ(Rows(), QStringList({"A", "B", "C", "D", "B001 *", "D001 *"}));

  ResetAll();
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) AddHelper(name);
  // The modifier makes A's node carry more than the bare helper. If A were left out when rows are
  // matched to helpers, row 1 would mean C, which is why C001 is checked for below.
  Run(L"addModifier (getNodeByName \"A\") (Bend())");
  Open();
  SelectRows({1, 3});
  theManagerWindow->OnDuplicatePressed();
  EXPECT_TRUE(Exists(L"B001"));
  EXPECT_TRUE(Exists(L"D001"));
  EXPECT_FALSE(Exists(L"C001"));
}

TEST_F(ManagerCommands, TheContextMenuEnablesItsItemsByTheSelection) {
  for (const wchar_t* name : {L"A", L"B"}) AddHelper(name);
  Open();
  // One list for each selection below: none, one row, two rows. "(off)" marks a disabled item.
  // With two rows only Overwrite and Select Nodes stay enabled; the others need exactly one
  // reference.
  const QStringList expected[] = {
      {"&File", "&File/&Open (off)", "&File/Open in &New 3ds Max Session (off)", "&File/&Reveal in Explorer (off)",
       "&File/&Overwrite (off)", "&File/&Save As... (off)", "&Select Nodes (off)", "Show &Duplicated Names (off)"},
      {"&File", "&File/&Open", "&File/Open in &New 3ds Max Session", "&File/&Reveal in Explorer", "&File/&Overwrite",
       "&File/&Save As...", "&Select Nodes", "Show &Duplicated Names"},
      {"&File", "&File/&Open (off)", "&File/Open in &New 3ds Max Session (off)", "&File/&Reveal in Explorer (off)",
       "&File/&Overwrite", "&File/&Save As... (off)", "&Select Nodes", "Show &Duplicated Names (off)"}};
  const std::initializer_list<int> selections[] = {{}, {0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SelectRows(selections[i]);
    ModalAnswers answers;
    // An empty choice closes the menu without running an item, so the three passes do not affect
    // one another.
    answers.Menu(QString());
    theManagerWindow->OnContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(answers.menus.size(), 1u);
    EXPECT_EQ(answers.menus[0], expected[i]);
  }
}

TEST_F(ManagerCommands, SelectNodesSelectsTheMergedNodesInOneEntry) {
  AddReference(L"A", SaveSource(L"a.max", {L"Lamp", L"Post"}));
  AddHelper(L"Empty", L"missing");
  // With A selected beforehand, the result shows that the command replaces the scene's selection
  // and does not add to it.
  Run(L"select (getNodeByName \"A\")");
  Open();
  SelectRows({0});
  const int entries = theHold.UndoCount();
  ModalAnswers answers;
  answers.Menu("&Select Nodes");
  theManagerWindow->OnContextMenuRequested(QPoint(5, 5));
  EXPECT_EQ(Run(L"for o in selection collect o.name"), L"#(\"Lamp\", \"Post\")");
  EXPECT_EQ(theHold.UndoCount(), entries + 1);
  EXPECT_EQ(UndoName(), "Kelvaron Parameter Change");

  // The second helper points to a missing file and has no merged nodes, so the command is left
  // with nothing to select and just clears the selection.
  SelectRows({1});
  const int after = theHold.UndoCount();
  theManagerWindow->OnContextMenuSelectNodes();
  EXPECT_EQ(Run(L"selection.count"), L"0");
  EXPECT_EQ(theHold.UndoCount(), after) << "clearing alone is no entry";
}

TEST_F(ManagerCommands, OpenHereMakesTheFileTheSceneAfterTheSaveQuestion) {
  const std::wstring source = SaveSource(L"a.max", {L"Lamp"});
  AddHelper(L"A", L"a");
  // The box is made after the save, so the scene has unsaved changes and the question is asked.
  Run(L"saveMaxFile \"" + PathOf(L"scene.max") + L"\" quiet:true\nbox name:\"Unsaved\"");
  Open();
  SelectRows({0});
  UIService::Get().SetMessageBoxPolicy([](const UIRecord&) { return IDCANCEL; });
  theManagerWindow->OnContextMenuOpen();
  EXPECT_TRUE(Exists(L"A")) << "Cancel at the save question opens nothing";
  // No goes on without saving: the file becomes the scene, so the helper A is gone and the table
  // is empty.
  UIService::Get().SetMessageBoxPolicy([](const UIRecord&) { return IDNO; });
  theManagerWindow->OnContextMenuOpen();
  EXPECT_TRUE(Exists(L"Lamp"));
  EXPECT_FALSE(Exists(L"A"));
  EXPECT_EQ(Rows(), QStringList());
}

TEST_F(ManagerCommands, AFileNameNeverRunsAsScriptOrAddsBrowserArguments) {
  const std::wstring plain = PathOf(L"a.max");
  AddHelper(L"A", L"a");
  Open();
  SelectRows({0});
  ClearScriptRuns();
  ClearShellExecuteRecords();
  theManagerWindow->OnContextMenuRevealInExplorer();
  ASSERT_EQ(GetShellExecuteRecords().size(), 1u);
  EXPECT_EQ(GetShellExecuteRecords()[0].verb, L"open");
  EXPECT_EQ(GetShellExecuteRecords()[0].file, L"explorer.exe");
  // The quotes keep a path with spaces in one argument, and the separators are the platform's own.
  EXPECT_EQ(GetShellExecuteRecords()[0].parameters,
            L"/select,\"" + QDir::toNativeSeparators(QString::fromStdWString(plain)).toStdWString() + L"\"");
  theManagerWindow->OnContextMenuOpen();
  ASSERT_FALSE(GetScriptRuns().empty());
  // In a string that starts with @ the script takes backslashes literally, so the path goes in as
  // it is. The script asks about unsaved changes itself before it loads.
  EXPECT_EQ(std::wstring(GetScriptRuns().back().text.data()), L"if (checkForSave()) do loadMaxFile @\"" + plain + L"\" quiet:false");

  // Once the script has read it, the name is x" ; box name:"Injected" -- and its quote would end
  // the string it is put into. Explorer must then not be started at all, and opening must not
  // create the box.
  Run(L"(getNodeByName \"A\").FileName = \"x\\\" ; box name:\\\"Injected\\\" --\"");
  ClearShellExecuteRecords();
  theManagerWindow->OnContextMenuRevealInExplorer();
  EXPECT_TRUE(GetShellExecuteRecords().empty());
  theManagerWindow->OnContextMenuOpen();
  EXPECT_FALSE(Exists(L"Injected"));
}

} // namespace

// Stands for the browser: the addresses the desktop services hand it.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  // setUrlHandler calls this by name, so it has to stay a slot named open that takes one QUrl.
  void open(const QUrl& url) { urls << url; }
};

namespace {

TEST_F(ManagerCommands, OptionsHelpAboutAndSaveAsReachTheirTargets) {
  AddReference(L"A", SaveSource(L"a.max", {L"Lamp"}));
  Open();
  Widget<QAction>("showDupNamesWarningsAction")->trigger(); // was on: now off
  int hidden = -1;
  EXPECT_TRUE(GetIniInt(L"HideDuplicatedNamesWarning", hidden));
  // The key says the opposite of the menu item: switching "show" off stores 1 for "hide".
  EXPECT_EQ(hidden, 1);

  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  Widget<QAction>("helpAction")->trigger();
  // Removed before the catcher goes out of scope, so the desktop services do not keep a handler
  // whose object is gone.
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_EQ(catcher.urls.size(), 1);

  // The records are emptied first, so the count of 2 below belongs to these two commands.
  UIService::Get().ClearRecords();
  Widget<QAction>("aboutAction")->trigger();
  SelectRows({0});
  theManagerWindow->OnContextMenuShowDupNames();
  EXPECT_EQ(UIService::Get().Records().size(), 2u) << "the About box, then the duplicated names' report";

  const QString copy = QString::fromStdWString(PathOf(L"copy.max"));
  ModalAnswers answers;
  answers.File(copy);
  theManagerWindow->OnContextMenuSaveAs();
  EXPECT_EQ(answers.fileCaptions, std::vector<QString>({"Save Reference A As..."}));
  // The copy is loaded as a scene of its own, which shows that it is a complete file holding Lamp.
  Run(L"resetMaxFile #noPrompt\nloadMaxFile \"" + copy.toStdWString() + L"\" quiet:true");
  EXPECT_TRUE(Exists(L"Lamp"));
}

} // namespace

#include "ManagerCommandsTest.moc"

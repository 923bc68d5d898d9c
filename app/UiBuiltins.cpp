/*
 * Lets a script work shown Qt windows and queue answers for the modals and popups that its actions
 * bring up. Answers wait in one queue and leave it from the front by two ways: TryAnswer, run by a
 * zero-delay timer, acts on a matching Qt widget, and the policy functions take one when the host
 * itself asks. Acting can block in a nested event loop, so the timer must be armed before the
 * action starts. A wrong script call throws, while an answer that does not fit is noted in
 * problems for UiAnswerProblems.
 */
#include "UiBuiltins.h"
#include "HostDialogs.h"
#include "WindowDump.h"
#include "core/WStr.h"
#include "script/Listener.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"
#include "win/OpenFileDialog.h"
#include "win/UIService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

// One queued reply. The kind decides which field is read and which widget or host request may take
// it.
struct Answer {
  enum class Kind { Box, File, Menu, Open };
  Kind kind = Kind::Box;
  QString text;        // Box: the button; File: the path; Menu: the item
  QStringList files;   // Open
};

// How many zero-delay tries a queued answer waits inside event loops for its
// modal before it waits for the next built-in that acts.
constexpr int kMaxTries = 1000;

// Matching looks at the front alone, so an answer whose kind does not fit holds back those behind
// it.
std::deque<Answer> answers;
QStringList problems;
// Empty turns off the pictures and dumps that AnswerMenu makes.
QString grabFolder;
// Under --gui the host's boxes and dialogs are Qt dialogs, answered as those.
bool showHostDialogs = false;
// True while a TryAnswer timer is pending, which keeps it to one timer at a time.
bool armed = false;
// Failed tries since the last Arm.
int tries = 0;

QString FromScript(const ScriptValue& value) { return QString::fromStdWString(value.AsString()); }

// Drops the mnemonic marks, so "&Open" and "Open" compare equal. Both sides of a comparison have
// to go through it.
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

void Print(const QString& text) {
  // The text goes in as an argument, not as the format, so a percent sign in a title or message
  // prints as it is.
  the_listener->printf(L"%s", text.toStdWString().c_str());
  the_listener->flush();
}

// What an answered box or dialog showed: its title, then its text.
void PrintShown(const QString& title, const QString& text) { Print(QStringLiteral("-- %1 --\n%2\n").arg(title, text)); }

// Being noreturn, it can end functions such as FindWindow that have no value to give on failure.
[[noreturn]] void Fail(const wchar_t* builtin, const QString& problem) {
  ThrowScriptError(std::wstring(builtin) + L": " + problem.toStdWString());
}

// The title must match exactly and the window must be visible. With several windows of one title,
// the first in Qt's list is taken.
QWidget* FindWindow(const wchar_t* builtin, const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowTitle() == title) return window;
  Fail(builtin, QStringLiteral("no window \"%1\" is shown").arg(title));
}

QTableView* FindTable(const wchar_t* builtin, QWidget* window) {
  auto* table = window->findChild<QTableView*>();
  if (!table) Fail(builtin, QStringLiteral("window \"%1\" has no table").arg(window->windowTitle()));
  return table;
}

// Just the label comparison ignores "&"; tool tip and object name must match exactly. A target of
// "&Save" finds a button labelled "Save", but not one that merely has "Save" as its tool tip.
bool Names(const QString& target, const QString& text, const QString& toolTip, const QString& objectName) {
  return Plain(text) == Plain(target) || (!toolTip.isEmpty() && toolTip == target) || objectName == target;
}

// The answers' Qt side: whatever is on top, a popup before a modal.
QWidget* TopWidget() {
  QWidget* top = QApplication::activePopupWidget();
  return top ? top : QApplication::activeModalWidget();
}

// Also guards the static casts in TryAnswer, which rely on the type tested here. A null top
// matches nothing, as qobject_cast passes null through. An Open answer fits a Qt dialog just when
// host dialogs are shown; otherwise it stays queued for AnswerOpenDialog.
bool Matches(const Answer& answer, QWidget* top) {
  switch (answer.kind) {
  case Answer::Kind::Box: return qobject_cast<QMessageBox*>(top) != nullptr;
  case Answer::Kind::File: return qobject_cast<QFileDialog*>(top) != nullptr;
  case Answer::Kind::Menu: return qobject_cast<QMenu*>(top) != nullptr;
  case Answer::Kind::Open: return showHostDialogs && qobject_cast<QFileDialog*>(top) != nullptr;
  }
  return false;
}

void AnswerBox(QMessageBox* box, const QString& button) {
  PrintShown(box->windowTitle(), box->text());
  for (QAbstractButton* candidate : box->buttons())
    if (Plain(candidate->text()) == Plain(button)) {
      candidate->click();
      return;
    }
  problems << QStringLiteral("the box \"%1\" has no button \"%2\"").arg(box->windowTitle(), button);
  // Closing the box ends its event loop; left open, it would keep the script waiting inside
  // exec().
  box->reject();
}

// The host's open-file dialog shown as a Qt one: the files, each in quotes
// when there are several, as its file-name field takes them.
void AnswerOpen(QFileDialog* dialog, const QStringList& files) {
  PrintShown(dialog->windowTitle(), files.join(QLatin1Char('\n')));
  if (files.isEmpty()) {
    dialog->reject();
    return;
  }
  // The folder is set first because the names selected below carry no path.
  dialog->setDirectory(QFileInfo(files.front()).absolutePath());
  QStringList names;
  for (const QString& file : files) names << QFileInfo(file).fileName();
  // For a.max and b.max this gives "a.max" "b.max", quotes included.
  const QString quoted = QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
  dialog->selectFile(names.size() == 1 ? names.front() : quoted);
  // QFileDialog declares accept() protected, while in QDialog it is public. The call is virtual,
  // so QFileDialog's own version still runs.
  static_cast<QDialog*>(dialog)->accept();
}

void AnswerFile(QFileDialog* dialog, const QString& path) {
  if (path.isEmpty()) {
    dialog->reject();
    return;
  }
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();
}

// Searches depth first and returns the first item with that label, enabled or not; the caller
// checks whether it can be triggered. Submenus are searched as they stand, without being opened.
QAction* FindItem(QMenu* menu, const QString& item) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (Plain(action->text()) == Plain(item)) return action;
    if (action->menu())
      if (QAction* inner = FindItem(action->menu(), item)) return inner;
  }
  return nullptr;
}

void AnswerMenu(QMenu* menu, const QString& item) {
  if (!grabFolder.isEmpty()) {
    const QString name = menu->objectName().isEmpty() ? QStringLiteral("menu") : menu->objectName();
    // The grab has to come before the menu is closed below. A failed grab is noted, and the answer
    // still goes ahead.
    if (const QString problem = GrabWindow(menu, grabFolder, name); !problem.isEmpty()) problems << problem;
  }
  // An empty item leaves chosen null, so the menu is just closed and no problem is noted.
  QAction* chosen = item.isEmpty() ? nullptr : FindItem(menu, item);
  if (!item.isEmpty() && (!chosen || !chosen->isEnabled()))
    problems << QStringLiteral("the menu has no enabled item \"%1\"").arg(item);
  // The menu closes before the item is triggered: the action may open a modal, and TopWidget would
  // prefer a popup that is still active over it.
  menu->close();
  if (chosen && chosen->isEnabled()) chosen->trigger();
}

void Arm();

// The next answer is armed before this one acts, as acting may open the next
// modal inside its own event loop.
void TryAnswer() {
  // This timer has fired, so the flag is cleared first; otherwise Arm below would believe one is
  // still pending and start none.
  armed = false;
  if (answers.empty()) return;
  QWidget* top = TopWidget();
  if (!Matches(answers.front(), top)) {
    // The first 999 misses start another timer and the 1000th does not. The answer then stays
    // queued until Arm is called again.
    if (++tries < kMaxTries) {
      armed = true;
      QTimer::singleShot(0, TryAnswer);
    }
    return;
  }
  // Copied and removed before acting, since a nested event loop can run TryAnswer again and change
  // the queue while this call is still busy.
  const Answer answer = answers.front();
  answers.pop_front();
  Arm();
  switch (answer.kind) {
  case Answer::Kind::Box: AnswerBox(static_cast<QMessageBox*>(top), answer.text); break;
  case Answer::Kind::File: AnswerFile(static_cast<QFileDialog*>(top), answer.text); break;
  case Answer::Kind::Menu: AnswerMenu(static_cast<QMenu*>(top), answer.text); break;
  case Answer::Kind::Open: AnswerOpen(static_cast<QFileDialog*>(top), answer.files); break;
  }
}

// Gives the first queued answer a fresh run of tries.
void Arm() {
  tries = 0;
  // The count is reset before this test, so a timer already pending gets the full number of tries
  // as well. A second timer would use them up twice as fast.
  if (armed || answers.empty()) return;
  armed = true;
  QTimer::singleShot(0, TryAnswer);
}

// The host's own boxes take a queued box answer by its button text; under
// --gui they are shown, and a queued answer presses the shown box.
int AnswerHostBox(const UIRecord& box) {
  if (showHostDialogs) {
    // Armed before the box is shown, because the call below does not return until the box is
    // closed.
    Arm();
    return ShowHostMessageBox(box);
  }
  // An answer of another kind is left in the queue, and the box takes its default button.
  if (answers.empty() || answers.front().kind != Answer::Kind::Box) return UIService::DefaultButton(box);
  const QString button = Plain(answers.front().text);
  answers.pop_front();
  PrintShown(QString::fromStdWString(box.caption), QString::fromStdWString(box.text));
  for (int id : UIService::Buttons(box))
    if (button == HostButtonText(id)) return id;
  // The answer is used up even when no button fits; the box falls back to its default.
  problems << QStringLiteral("the box \"%1\" has no button \"%2\"").arg(QString::fromStdWString(box.caption), button);
  return UIService::DefaultButton(box);
}

// The host's open-file dialog: the first file's folder, then the files
// selected there and OK; without a queued answer it is cancelled.
std::vector<OpenFileStep> AnswerOpenDialog(const OpenFileDialogView& view) {
  if (showHostDialogs) {
    Arm();
    return ShowHostOpenFileDialog(view);
  }
  // An empty result means cancelled. Here the queue is left alone, whereas a queued answer with no
  // files is taken and printed before it cancels.
  if (answers.empty() || answers.front().kind != Answer::Kind::Open) return {};
  const QStringList files = answers.front().files;
  answers.pop_front();
  PrintShown(QString::fromStdWString(view.title), files.join(QLatin1Char('\n')));
  if (files.isEmpty()) return {};
  std::vector<std::wstring> names;
  for (const QString& file : files) names.push_back(QFileInfo(file).fileName().toStdWString());
  // The order matters, as the names are relative to the folder: C:/a/x.max becomes folder C:/a,
  // file x.max, then OK.
  return {OpenFileStep::ChangeFolder(QFileInfo(files.front()).absolutePath().toStdWString()),
          OpenFileStep::SelectFiles(std::move(names)), OpenFileStep::Press(IDOK)};
}

// The host's resource dialogs: their texts reach the listener, and a queued
// box answer presses the push button of that text; without one the dialog is
// closed. Under --gui they are shown, and a queued answer presses the shown one.
std::vector<int> AnswerHostDialog(const UIRecord& dialog) {
  if (showHostDialogs) {
    Arm();
    return ShowHostDialog(dialog);
  }
  // Printed before the queue is looked at, so a dialog that nobody answers still leaves its texts
  // in the listener.
  const QStringList texts = DialogTexts(dialog);
  Print(QStringLiteral("-- %1 --\n").arg(QString::fromStdWString(dialog.caption)) +
        (texts.isEmpty() ? QString() : texts.join(QLatin1Char('\n')) + QLatin1Char('\n')));
  if (answers.empty() || answers.front().kind != Answer::Kind::Box) return {};
  const QString button = Plain(answers.front().text);
  answers.pop_front();
  for (int id : dialog.pushButtons)
    if (const auto text = dialog.controlTexts.find(id);
        text != dialog.controlTexts.end() && Plain(QString::fromStdWString(text->second)) == button)
      return {id};
  problems << QStringLiteral("the dialog \"%1\" has no button \"%2\"").arg(QString::fromStdWString(dialog.caption), button);
  return {};
}

// An unknown name throws before uiAnswer has queued anything.
Answer::Kind AnswerKind(const std::wstring& name) {
  if (SameName(name, L"box")) return Answer::Kind::Box;
  if (SameName(name, L"file")) return Answer::Kind::File;
  if (SameName(name, L"menu")) return Answer::Kind::Menu;
  if (SameName(name, L"open")) return Answer::Kind::Open;
  ThrowScriptError(L"uiAnswer: answers are #box, #file, #menu or #open, not #" + name);
}

// Buttons are tried before actions, and the first match decides: if it is disabled the call fails,
// even when a later match could be pressed.
void Press(const QString& title, const QString& target) {
  QWidget* window = FindWindow(L"uiPress", title);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // Hidden buttons are passed over, such as those on a tab page that is not in front.
    if (!button->isVisible() || !Names(target, button->text(), button->toolTip(), button->objectName())) continue;
    if (!button->isEnabled()) Fail(L"uiPress", QStringLiteral("\"%1\" of \"%2\" is disabled").arg(target, title));
    button->click();
    return;
  }
  // There is no visibility test for actions, so an item can be triggered while its menu is closed.
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->isSeparator() || !Names(target, action->text(), action->toolTip(), action->objectName())) continue;
    if (!action->isEnabled()) Fail(L"uiPress", QStringLiteral("\"%1\" of \"%2\" is disabled").arg(target, title));
    action->trigger();
    return;
  }
  Fail(L"uiPress", QStringLiteral("window \"%1\" has no \"%2\"").arg(title, target));
}

void SelectRows(const QString& title, const ScriptValue& rows) {
  QTableView* table = FindTable(L"uiSelectRows", FindWindow(L"uiSelectRows", title));
  QItemSelectionModel* selection = table->selectionModel();
  // Row numbers are checked in full before the selection is touched, so a bad one leaves it as it
  // was.
  std::vector<int> picked;
  for (const ScriptValue& row : *rows.AsArray()) {
    // Scripts count from 1 and the model from 0: row 3 becomes index 2. Row 0 becomes -1 and
    // fails, and the message adds the 1 back.
    const int index = row.AsInt() - 1;
    if (index < 0 || index >= table->model()->rowCount())
      Fail(L"uiSelectRows", QStringLiteral("\"%1\" has no row %2").arg(title).arg(index + 1));
    picked.push_back(index);
  }
  if (picked.empty()) {
    // Clears the selection but keeps the current index.
    selection->clearSelection();
    return;
  }
  // A click, then Ctrl+clicks: each row selected in turn, the last current.
  for (std::size_t i = 0; i < picked.size(); ++i) {
    // For #(1, 3), index 0 replaces the old selection and index 2 is added to it. Select does not
    // toggle, so a row listed twice stays selected.
    const auto flags = (i == 0 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows;
    selection->setCurrentIndex(table->model()->index(picked[i], 0), flags);
  }
}

void SetText(const QString& title, const QString& name, const QString& text) {
  QWidget* window = FindWindow(L"uiSetText", title);
  auto* edit = window->findChild<QLineEdit*>(name);
  if (!edit) Fail(L"uiSetText", QStringLiteral("window \"%1\" has no field \"%2\"").arg(title, name));
  if (!edit->isEnabled() || edit->isReadOnly())
    Fail(L"uiSetText", QStringLiteral("field \"%1\" of \"%2\" cannot be typed in").arg(name, title));
  edit->setFocus();
  // With the old text selected, insert() replaces it. Unlike setText(), insert() is subject to the
  // field's validator, as typing is.
  edit->selectAll();
  edit->insert(text);
  edit->setModified(true);
  // On this key QLineEdit signals returnPressed and editingFinished if its validator accepts the
  // text. sendEvent delivers directly, so slots connected directly have run before the script goes
  // on.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &release);
}

void OpenContextMenu(const QString& title) {
  QTableView* table = FindTable(L"uiContextMenu", FindWindow(L"uiContextMenu", title));
  int row = 0;
  const QModelIndexList selected = table->selectionModel()->selectedRows();
  if (!selected.isEmpty())
    row = std::min_element(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.row() < b.row();
          })->row();
  // visualRect() is in viewport coordinates, which is why the event goes to the viewport and the
  // global position is mapped from it.
  const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
  // If the handler runs its menu with exec(), this call returns after the menu closes; the timer
  // armed by the caller answers it meanwhile.
  QCoreApplication::sendEvent(table->viewport(), &event);
}

} // namespace

void InstallUiBuiltins(const QString& folder, bool showHostDialogsToAPerson) {
  // Both settings are stored before the policies are installed, as the policy functions read them.
  grabFolder = folder;
  showHostDialogs = showHostDialogsToAPerson;
  UIService::Get().SetMessageBoxPolicy(AnswerHostBox);
  SetOpenFileDialogPolicy(AnswerOpenDialog);
  UIService::Get().SetDialogPolicy(AnswerHostDialog);

  RegisterScriptFunction(L"uiPress", [](ScriptArgs& args) {
    args.CheckCount(L"uiPress", 2);
    // Armed first, since a click that opens a modal does not return until that modal is closed.
    Arm();
    Press(FromScript(args.positional[0]), FromScript(args.positional[1]));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"uiSelectRows", [](ScriptArgs& args) {
    args.CheckCount(L"uiSelectRows", 2);
    SelectRows(FromScript(args.positional[0]), args.positional[1]);
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"uiSetText", [](ScriptArgs& args) {
    args.CheckCount(L"uiSetText", 3);
    Arm();
    SetText(FromScript(args.positional[0]), FromScript(args.positional[1]), FromScript(args.positional[2]));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"uiContextMenu", [](ScriptArgs& args) {
    args.CheckCount(L"uiContextMenu", 1);
    Arm();
    OpenContextMenu(FromScript(args.positional[0]));
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"uiAnswer", [](ScriptArgs& args) {
    args.CheckCount(L"uiAnswer", 2);
    Answer answer;
    answer.kind = AnswerKind(args.positional[0].AsName());
    // An open answer takes an array of paths; the other kinds take a single text.
    if (answer.kind == Answer::Kind::Open)
      for (const ScriptValue& file : *args.positional[1].AsArray()) answer.files << FromScript(file);
    else
      answer.text = FromScript(args.positional[1]);
    answers.push_back(answer);
    // Arming here also serves a modal that is already up or opens without a further built-in.
    Arm();
    return ScriptValue::Ok();
  });
}

// An answer still queued counts as a problem, so a call midway through a script also reports those
// whose modal has yet to come.
QString UiAnswerProblems() {
  QStringList all = problems;
  if (!answers.empty()) all << QStringLiteral("%1 UI answers were never asked for").arg(answers.size());
  return all.join(QStringLiteral("; "));
}

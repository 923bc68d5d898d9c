/*
 * Shows the host's boxes and dialogs through Qt and turns what the person does into the values a
 * UI policy returns. Message boxes and resource dialogs both become a list of id and text pairs
 * that Ask puts on a QMessageBox, mapping the clicked button back to its id. The open-file dialog
 * runs as a QFileDialog, and its result becomes a series of steps. The functions that show
 * something block in exec() until the person is done, and no state is kept between calls.
 */
#include "HostDialogs.h"

#include "win/WinUser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <map>

namespace {

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

QWidget* Parent() { return QApplication::activeWindow(); }

QMessageBox::ButtonRole Role(int id) {
  switch (id) {
  case IDOK:
  case IDYES: return QMessageBox::AcceptRole;
  case IDNO: return QMessageBox::NoRole;
  case IDCANCEL: return QMessageBox::RejectRole;
  default: return QMessageBox::ActionRole;
  }
}

QMessageBox::Icon Icon(UINT type) {
  // The mask keeps the icon bits and drops the button set below them: MB_YESNO | MB_ICONWARNING is
  // 0x34, which leaves 0x30 and gives Warning.
  switch (type & 0xF0) {
  case MB_ICONERROR: return QMessageBox::Critical;
  case MB_ICONQUESTION: return QMessageBox::Question;
  case MB_ICONWARNING: return QMessageBox::Warning;
  case MB_ICONINFORMATION: return QMessageBox::Information;
  default: return QMessageBox::NoIcon;
  }
}

struct Button {
  int id;
  QString text;
};

// Shows box with its buttons; answers the id pressed, or fallback when the
// box was closed otherwise.
int Ask(QMessageBox& box, const std::vector<Button>& buttons, int defaultId, int fallback) {
  std::map<QAbstractButton*, int> idOf;
  for (const Button& b : buttons) {
    QPushButton* button = box.addButton(b.text, Role(b.id));
    idOf[button] = b.id;
    if (b.id == defaultId) box.setDefaultButton(button);
    // Escape and the title bar's close then count as a click on Cancel.
    if (b.id == IDCANCEL) box.setEscapeButton(button);
  }
  box.exec();
  // clickedButton() can be null; null is not in the map, so that case ends in fallback too.
  const auto pressed = idOf.find(box.clickedButton());
  return pressed == idOf.end() ? fallback : pressed->second;
}

} // namespace

QString HostButtonText(int id) {
  switch (id) {
  case IDOK: return QStringLiteral("OK");
  case IDCANCEL: return QStringLiteral("Cancel");
  case IDABORT: return QStringLiteral("Abort");
  case IDRETRY: return QStringLiteral("Retry");
  case IDIGNORE: return QStringLiteral("Ignore");
  case IDYES: return QStringLiteral("Yes");
  case IDNO: return QStringLiteral("No");
  default: return QString::number(id);
  }
}

int ShowHostMessageBox(const UIRecord& record) {
  QMessageBox box(Icon(record.type), Text(record.caption), Text(record.text), QMessageBox::NoButton, Parent());
  std::vector<Button> buttons;
  for (int id : UIService::Buttons(record)) buttons.push_back({id, HostButtonText(id)});
  const bool cancels = std::any_of(buttons.begin(), buttons.end(), [](const Button& b) { return b.id == IDCANCEL; });
  const int defaultId = UIService::DefaultButton(record);
  return Ask(box, buttons, defaultId, cancels ? IDCANCEL : defaultId);
}

QStringList DialogTexts(const UIRecord& dialog) {
  auto listed = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  QStringList lines;
  for (int id : dialog.controlOrder) {
    const auto text = dialog.controlTexts.find(id);
    if (text == dialog.controlTexts.end() || text->second.empty()) continue;
    // Push button texts go on the box's own buttons, so listing them here would show them twice.
    if (listed(dialog.pushButtons, id) || listed(dialog.hiddenControls, id)) continue;
    lines << Text(text->second).remove(QLatin1Char('\r'));
  }
  return lines;
}

std::vector<int> ShowHostDialog(const UIRecord& dialog) {
  std::vector<Button> buttons;
  for (int id : dialog.pushButtons) {
    const auto text = dialog.controlTexts.find(id);
    buttons.push_back({id, text == dialog.controlTexts.end() ? QString() : Text(text->second)});
  }
  QMessageBox box(QMessageBox::NoIcon, Text(dialog.caption), DialogTexts(dialog).join(QLatin1Char('\n')),
                  QMessageBox::NoButton, Parent());
  // A value no button is expected to carry, so that Ask's fallback can be told from a press;
  // IDCANCEL would not do, as a dialog may have such a button.
  constexpr int kClosed = std::numeric_limits<int>::min();
  const int pressed = Ask(box, buttons, dialog.defaultButton, kClosed);
  if (pressed == kClosed) return {};
  return {pressed};
}

std::vector<OpenFileStep> ShowHostOpenFileDialog(const OpenFileDialogView& view) {
  QFileDialog dialog(Parent(), Text(view.title), Text(view.folder), QString());
  dialog.setFileMode((view.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!view.fileName.empty()) dialog.selectFile(Text(view.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QStringList files = dialog.selectedFiles();
  std::vector<std::wstring> names;
  // Bare names are enough, because the ChangeFolder step comes first. Choosing C:/a/x.max and
  // C:/a/y.max gives the folder C:/a, then x.max and y.max, then IDOK.
  for (const QString& file : files) names.push_back(QFileInfo(file).fileName().toStdWString());
  return {OpenFileStep::ChangeFolder(QFileInfo(files.front()).absolutePath().toStdWString()),
          OpenFileStep::SelectFiles(std::move(names)), OpenFileStep::Press(IDOK)};
}

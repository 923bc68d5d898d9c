// The reference table's context menu and its commands: open the file here or
// in a new host process, show it in the file browser, overwrite or save the
// reference's nodes, select its nodes, list its duplicated names.
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "ui/KelvaronsQtManager.h"
#include "undo/Hold.h"
#include "util/MaxScript.h"
#include "win/HostDirectories.h"
#include "win/ShellExecute.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>

namespace {

// String resource id that names the undo entry made by Select Nodes. The panel's edits use the
// same number, so both kinds of entry carry the same text.
constexpr int kParameterChangeString = 167;

} // namespace

// Items are enabled by the number of selected rows whose node still resolves. With two such rows
// only Overwrite and Select Nodes are available. The slots check the selection again themselves,
// so the enabled state is a hint to the user and not their only guard.
void KelvaronsQtManager::OnContextMenuRequested(QPoint pos) {
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  const std::size_t count = nodes.size();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("contextMenu"));
  QMenu* file = menu.addMenu(QStringLiteral("&File"));
  // Adds one entry and ties it to a member function of the manager. The actions belong to the
  // menus, so they and their connections go when the local menu is destroyed.
  auto item = [this](QMenu* in, const QString& text, void (KelvaronsQtManager::*slot)(), bool enabled) {
    QAction* action = in->addAction(text);
    connect(action, &QAction::triggered, this, slot);
    action->setEnabled(enabled);
  };
  item(file, QStringLiteral("&Open"), &KelvaronsQtManager::OnContextMenuOpen, count == 1);
  item(file, QStringLiteral("Open in &New 3ds Max Session"), &KelvaronsQtManager::OnContextMenuOpenNewSession,
       count == 1);
  item(file, QStringLiteral("&Reveal in Explorer"), &KelvaronsQtManager::OnContextMenuRevealInExplorer, count == 1);
  file->addSeparator();
  item(file, QStringLiteral("&Overwrite"), &KelvaronsQtManager::OnContextMenuOverwrite, count >= 1);
  item(file, QStringLiteral("&Save As..."), &KelvaronsQtManager::OnContextMenuSaveAs, count == 1);
  item(&menu, QStringLiteral("&Select Nodes"), &KelvaronsQtManager::OnContextMenuSelectNodes, count >= 1);
  item(&menu, QStringLiteral("Show &Duplicated Names"), &KelvaronsQtManager::OnContextMenuShowDupNames, count == 1);
  // The position is relative to the table's viewport, which excludes the headers, so it has to be
  // mapped from there and not from the table. exec() blocks until the menu closes.
  menu.exec(referenceTable->viewport()->mapToGlobal(pos));
}

// Gives the file name only when exactly one helper is selected. No selection, several helpers, a
// missing parameter block and a null text all give an empty string, which callers take as nothing
// to do.
QString KelvaronsQtManager::SingleFileName() const {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  IParamBlock2* block = helpers.size() == 1 ? helpers.front()->GetParamBlock(0) : nullptr;
  if (!block) return QString();
  const MCHAR* text = nullptr;
  Interval valid = FOREVER;
  block->GetValue(PB_FILE_NAME, 0, text, valid);
  return text ? QString::fromWCharArray(text) : QString();
}

void KelvaronsQtManager::OnContextMenuOpen() {
  const QString name = SingleFileName();
  if (name.isEmpty()) return;
  // The name goes in as a literal that reads back as the name whatever it
  // holds: a double quote in it would otherwise end the string and run the
  // rest of the name as script.
  const std::wstring wide = name.toStdWString();
  // checkForSave() runs first and can ask about unsaved changes; loadMaxFile runs only if it
  // returns true, so cancelling keeps the current scene.
  const MSTR script = MSTR(L"if (checkForSave()) do loadMaxFile ") + StringLiteral(wide.c_str()) + L" quiet:false";
  RunMAXScript(script.data(), FALSE, nullptr);
}

void KelvaronsQtManager::OnContextMenuOpenNewSession() {
  const QString name = SingleFileName();
  if (name.isEmpty() || !GetCOREInterface()) return;
  const MCHAR* root = GetHostDirectory(APP_INSTALL_DIR);
  // The two parts are joined without a separator, so the directory has to end in one. With a null
  // directory the bare program name is left for the system to find.
  const QString program = QString::fromWCharArray(root ? root : L"") + QStringLiteral("3dsmax.exe");
  // The name is passed as an element of the argument list, so spaces in it do not split it. The
  // new process is detached and does not depend on this session.
  QProcess::startDetached(program, {name}, QString());
}

void KelvaronsQtManager::OnContextMenuRevealInExplorer() {
  const QString name = SingleFileName();
  // A double quote would end the quoting below and hand the browser further
  // arguments of the name's choosing.
  if (name.isEmpty() || name.contains(QLatin1Char('"'))) return;
  // Explorer expects backslashes after /select, and the quotes keep a path with spaces together.
  // C:/my refs/a.max becomes /select,"C:\my refs\a.max", which opens the folder with the file
  // highlighted.
  const std::wstring parameters =
      (QStringLiteral("/select,\"") + QDir::toNativeSeparators(name) + QStringLiteral("\"")).toStdWString();
  ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void KelvaronsQtManager::OnContextMenuOverwrite() {
  const std::vector<ULONG> handles = SelectedHandles();
  if (HelpersOf(handles).empty()) return;
  if (!Confirm(false, QStringLiteral("Overwrite Reference"),
               QStringLiteral("Are you sure you want to overwrite the selected references?, this operation can't be "
                              "undone.")))
    return;
  // The handles are resolved a second time because the question ran an event loop in which a
  // helper could have been deleted.
  for (KelvaronsHelper* helper : HelpersOf(handles)) helper->Overwrite();
}

void KelvaronsQtManager::OnContextMenuSaveAs() {
  const std::vector<ULONG> handles = SelectedHandles();
  const std::vector<INode*> nodes = NodesOf(handles);
  // Exactly one helper is required, and the node check protects the front() call that builds the
  // caption.
  if (HelpersOf(handles).size() != 1 || nodes.empty()) return;
  const QString caption = QStringLiteral("Save Reference %1 As...").arg(QString::fromWCharArray(nodes.front()->GetName()));
  const QString path = QFileDialog::getSaveFileName(this, caption, fileNameEdit->text(),
                                                    QStringLiteral("3ds Max (*.max);;All Files (*.*)"));
  if (path.isEmpty()) return;
  // The file dialog can stay open for long, so the helper is looked up again and nothing is saved
  // if it has gone.
  const std::vector<KelvaronsHelper*> helpers = HelpersOf(handles);
  if (helpers.size() == 1) helpers.front()->SaveAs(path.toStdWString().c_str());
}

void KelvaronsQtManager::OnContextMenuSelectNodes() {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  if (helpers.empty()) return;
  // Gathers the nodes of every selected helper into one table, skipping null entries in a helper's
  // list.
  INodeTab nodes;
  for (KelvaronsHelper* helper : helpers)
    for (INode* node : helper->GetNodes())
      if (node) nodes.Append(node);
  Interface* core = GetCOREInterface();
  // Helpers without nodes still replace the scene selection, here with an empty one, and this
  // branch returns without opening a hold.
  if (nodes.Count() == 0) {
    core->ClearNodeSelection(TRUE);
    return;
  }
  // Clearing and selecting share one hold, so a single undo brings back the previous scene
  // selection.
  theHold.Begin();
  core->ClearNodeSelection(FALSE);
  core->SelectNodeTab(nodes, TRUE, FALSE);
  theHold.Accept(GetString(kParameterChangeString));
}

void KelvaronsQtManager::OnContextMenuShowDupNames() {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  if (helpers.size() == 1) helpers.front()->ShowDupNames();
}

// The properties panel's edits: the six switches, the reload setting, the
// two file names with their browse buttons, and the node name. Each edit
// that changes something is one undo entry.
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "ui/KelvaronsQtManager.h"
#include "undo/Hold.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

namespace {

// Every parameter edit of the panel is one entry of this name.
constexpr int kParameterChangeString = 167;

// Qt separates the filters by two semicolons and starts with the first, so .max files are listed
// unless the user switches to all files.
const QString kMaxFileFilter = QStringLiteral("3ds Max (*.max);;All Files (*.*)");

// A null text and an empty one both come back as an empty string, so comparisons with a field's
// text treat them alike.
QString ReadText(IParamBlock2* block, ParamID id) {
  const MCHAR* text = nullptr;
  Interval valid = FOREVER;
  block->GetValue(id, 0, text, valid);
  return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

// Writes one value to every selected helper inside a single hold, so changing five helpers takes
// one undo. Helpers without parameter block 0 are skipped.
void KelvaronsQtManager::WriteSelectedInt(int id, int value) {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  theHold.Begin();
  for (KelvaronsHelper* helper : helpers)
    if (IParamBlock2* block = helper->GetParamBlock(0)) block->SetValue(static_cast<ParamID>(id), 0, value);
  theHold.Accept(GetString(kParameterChangeString));
}

void KelvaronsQtManager::WriteSelectedText(int id, const QString& text) {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  // Held in a named variable so that the pointer from c_str() stays valid for the whole loop.
  const std::wstring value = text.toStdWString();
  theHold.Begin();
  for (KelvaronsHelper* helper : helpers)
    if (IParamBlock2* block = helper->GetParamBlock(0)) block->SetValue(static_cast<ParamID>(id), 0, value.c_str());
  theHold.Accept(GetString(kParameterChangeString));
}

// The partial state only ever comes from a refresh over a mixed selection:
// a click on these boxes never makes it.
void KelvaronsQtManager::OnSwitchToggled(int id, Qt::CheckState state, bool repopulate) {
  // While the panel is being filled, setCheckState fires the same signals as a click. Without the
  // updating test, showing a helper's values would write them back and add undo entries.
  if (updating || state == Qt::PartiallyChecked) return;
  WriteSelectedInt(id, state == Qt::Checked ? TRUE : FALSE);
  if (repopulate) PopulateReferences();
}

// The switches that ask for a repopulate are those with a column in the table: active, proxy in
// viewport and proxy in render. The others appear only in the panel, so their rows need no
// rebuild.
void KelvaronsQtManager::OnActiveToggled(Qt::CheckState state) { OnSwitchToggled(PB_ACTIVE, state, true); }
void KelvaronsQtManager::OnUseNamePrefixToggled(Qt::CheckState state) {
  OnSwitchToggled(PB_USE_NAME_PREFIX, state, false);
}
void KelvaronsQtManager::OnProxyViewportToggled(Qt::CheckState state) {
  OnSwitchToggled(PB_USE_PROXY_IN_VIEWPORT, state, true);
}
void KelvaronsQtManager::OnProxyRenderToggled(Qt::CheckState state) {
  OnSwitchToggled(PB_USE_PROXY_IN_RENDER, state, true);
}
void KelvaronsQtManager::OnPersistToggled(Qt::CheckState state) {
  // The test is repeated from OnSwitchToggled because the combo box is changed before that call,
  // and during a refresh RefreshProperties decides its state.
  if (updating || state == Qt::PartiallyChecked) return;
  reloadTypeCombo->setEnabled(state == Qt::Checked);
  OnSwitchToggled(PB_PERSIST_REF, state, false);
}
void KelvaronsQtManager::OnOverlayToggled(Qt::CheckState state) { OnSwitchToggled(PB_OVERLAY, state, false); }

void KelvaronsQtManager::OnReloadTypeChanged(int index) {
  if (updating || index < 0) return;
  // The combo index itself is the stored value, so reordering the items would change the meaning
  // of values already saved in scenes.
  WriteSelectedInt(PB_PERSIST_RELOAD_TYPE, index);
}

void KelvaronsQtManager::OnFileFieldEdited(QLineEdit* field, int id) {
  // isModified() is true only after the user typed, since setText() resets it. Leaving a field
  // that is blank because the selected files differ therefore does not blank them all.
  if (updating || !field || !field->isModified()) return;
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  const QString text = field->text().trimmed();
  // Stays true only if every helper already holds the text. With a.max and b.max selected, typing
  // a.max makes it false at the second helper, and both are written.
  bool allEqual = true;
  for (KelvaronsHelper* helper : helpers)
    if (IParamBlock2* block = helper->GetParamBlock(0)) allEqual = allEqual && ReadText(block, id) == text;
  // Cleared before any return, so a second finished signal for the same text does nothing.
  field->setModified(false);
  if (helpers.empty() || allEqual) return;
  WriteSelectedText(id, text);
  PopulateReferences();
}

void KelvaronsQtManager::OnFileNameEdited() { OnFileFieldEdited(fileNameEdit, PB_FILE_NAME); }
void KelvaronsQtManager::OnProxyFileNameEdited() { OnFileFieldEdited(proxyFileNameEdit, PB_PROXY_FILE_NAME); }

void KelvaronsQtManager::OnNameEdited() {
  if (updating || !nameEdit || !nameEdit->isModified()) return;
  nameEdit->setModified(false);
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  // A name belongs to one node, so nothing is renamed when several rows are selected or the node
  // has gone.
  if (nodes.size() != 1 || !nodes.front()) return;
  const QString text = nameEdit->text().trimmed();
  // An empty name is refused, and an unchanged one would only add a pointless undo entry.
  if (text.isEmpty() || text == QString::fromWCharArray(nodes.front()->GetName())) return;
  theHold.Begin();
  nodes.front()->SetName(text.toStdWString().c_str());
  theHold.Accept(GetString(kParameterChangeString));
  PopulateReferences();
}

void KelvaronsQtManager::OnBrowse(int id, const QString& caption, QLineEdit* field) {
  // Taken before the dialog opens, so the chosen path goes to the helpers selected at that moment
  // even if the table's selection changes meanwhile. That is why WriteSelectedText, which reads
  // the current selection, is not used here.
  const std::vector<ULONG> handles = SelectedHandles();
  if (HelpersOf(handles).empty()) return;
  const QString path = QFileDialog::getOpenFileName(this, caption, field->text(), kMaxFileFilter);
  if (path.isEmpty()) return;
  // The dialog's event loop may have let a script delete a selected helper.
  const std::wstring value = path.toStdWString();
  theHold.Begin();
  for (KelvaronsHelper* helper : HelpersOf(handles))
    if (IParamBlock2* block = helper->GetParamBlock(0)) block->SetValue(static_cast<ParamID>(id), 0, value.c_str());
  theHold.Accept(GetString(kParameterChangeString));
  PopulateReferences();
}

void KelvaronsQtManager::OnBrowseFile() {
  OnBrowse(PB_FILE_NAME, QStringLiteral("Select Reference File"), fileNameEdit);
}
void KelvaronsQtManager::OnBrowseProxyFile() {
  OnBrowse(PB_PROXY_FILE_NAME, QStringLiteral("Select Proxy File"), proxyFileNameEdit);
}

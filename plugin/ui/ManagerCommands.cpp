// The manager's reference commands (add, reload, remove, reset, duplicate,
// merge), its Tools, Options and Help items, and the steps they share:
// collecting the selection as node handles and asking Yes or No.
#include "entry/Resources.h"
#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "ui/KelvaronsQtAdvancedReset.h"
#include "ui/KelvaronsQtManager.h"
#include "util/SceneQueries.h"
#include "util/Settings.h"
#include "win/MainWindowHandle.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

namespace {

// Where Help sends the user: the product's online documentation.
constexpr char kHelpAddress[] = "https://www.kelvarons.com/help";

// Reads the flag from parameter block 0. A helper without that block counts as not using its
// proxy, and value starts at 0, so a read that leaves it untouched gives the same answer.
bool UsesProxyInViewport(KelvaronsHelper* helper) {
  IParamBlock2* block = helper->GetParamBlock(0);
  if (!block) return false;
  int value = 0;
  Interval valid = FOREVER;
  block->GetValue(PB_USE_PROXY_IN_VIEWPORT, 0, value, valid);
  return value != 0;
}

} // namespace

// The selection is kept as handles because the commands open modal boxes whose event loop can
// delete nodes meanwhile. A handle can be looked up again afterwards, while a kept INode pointer
// could dangle.
std::vector<ULONG> KelvaronsQtManager::SelectedHandles() const {
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  std::vector<ULONG> handles;
  for (INode* node : nodes) handles.push_back(node->GetHandle());
  return handles;
}

// Keeps the order of the handles but drops those that no longer resolve, so the result can be
// shorter than the input: three handles with one node deleted give two nodes. Without a core
// interface the result is empty.
std::vector<INode*> KelvaronsQtManager::NodesOf(const std::vector<ULONG>& handles) {
  std::vector<INode*> nodes;
  Interface* core = GetCOREInterface();
  for (ULONG handle : handles)
    if (INode* node = core ? core->GetINodeByHandle(handle) : nullptr) nodes.push_back(node);
  return nodes;
}

// Also drops nodes whose base object is not the helper. Callers use an empty result to mean there
// is nothing to act on, and call this again after a modal box instead of keeping its pointers.
std::vector<KelvaronsHelper*> KelvaronsQtManager::HelpersOf(const std::vector<ULONG>& handles) {
  std::vector<KelvaronsHelper*> helpers;
  for (INode* node : NodesOf(handles))
    if (KelvaronsHelper* helper = HelperOf(node)) helpers.push_back(helper);
  return helpers;
}

bool KelvaronsQtManager::Confirm(bool warning, const QString& title, const QString& text) {
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, title, text,
                  QMessageBox::Yes | QMessageBox::No, this);
  // Enter therefore answers No, so a destructive command needs a deliberate Yes. Any result other
  // than Yes counts as refusal.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void KelvaronsQtManager::OnAddPressed() {
  GetKelvaronsInterface()->AddKelvaronDialog();
  PopulateReferences();
}

// No question is asked here, so no event loop runs between collecting the helpers and using them,
// and plain pointers do instead of handles.
void KelvaronsQtManager::OnReloadPressed() {
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  if (helpers.empty()) return;
  for (KelvaronsHelper* helper : helpers) helper->Reload();
  PopulateReferences();
}

void KelvaronsQtManager::OnRemovePressed() {
  const std::vector<ULONG> handles = SelectedHandles();
  if (handles.empty()) return;
  if (!Confirm(false, QStringLiteral("Remove Reference"),
               QStringLiteral("Are you sure you want to remove the selected references?, this operation can't be "
                              "undone.")))
    return;
  // The nodes are looked up only after the answer, so one deleted while the box was open is left
  // out.
  INodeTab nodes;
  for (INode* node : NodesOf(handles)) nodes.Append(node);
  // A count above zero also shows that the core interface exists, because NodesOf finds no nodes
  // without it.
  if (nodes.Count() > 0) GetCOREInterface()->DeleteNodes(nodes, TRUE, TRUE, FALSE);
  PopulateReferences();
}

void KelvaronsQtManager::OnResetPressed() {
  const std::vector<ULONG> handles = SelectedHandles();
  // Checked before the question so that the user is not asked about a selection without helpers.
  // The pointers made here are thrown away, and the loop below resolves the handles afresh.
  if (HelpersOf(handles).empty()) return;
  if (!Confirm(false, QStringLiteral("Reset Reference"),
               QStringLiteral("Are you sure you want to reset the selected references?, this operation can't be "
                              "undone.")))
    return;
  for (KelvaronsHelper* helper : HelpersOf(handles)) helper->Reset();
  PopulateReferences();
}

void KelvaronsQtManager::OnDuplicatePressed() {
  const std::vector<ULONG> handles = SelectedHandles();
  if (handles.empty()) return;
  // Positions in the core's own list of helper nodes, which is what
  // DuplicateKelvarons indexes; a helper node whose object is a modifier
  // stack over the helper shows in the table but not in that list.
  const INodeTab helperNodes = GetHelperNodes();
  // Positions follow the core list, not the order of selection. If that list holds handles 11, 12
  // and 13 and the rows for 13 and 11 are selected, positions becomes 0, 2.
  Tab<int> positions;
  for (int i = 0; i < helperNodes.Count(); ++i)
    if (std::find(handles.begin(), handles.end(), helperNodes[i]->GetHandle()) != handles.end()) positions.Append(i);
  if (positions.Count() > 0) GetKelvaronsInterface()->DuplicateKelvarons(&positions);
  PopulateReferences();
}

void KelvaronsQtManager::OnMergePressed() {
  const std::vector<ULONG> handles = SelectedHandles();
  // These pointers serve only the checks before the question; the merge loop resolves the handles
  // again because the box may outlive a helper.
  const std::vector<KelvaronsHelper*> helpers = HelpersOf(handles);
  if (helpers.empty()) return;
  // One helper with its viewport proxy on is enough to switch the whole question to the warning
  // about proxies.
  const bool proxies = std::any_of(helpers.begin(), helpers.end(), UsesProxyInViewport);
  const bool yes =
      proxies ? Confirm(true, QStringLiteral("Merge References and Proxies"),
                        QStringLiteral("One or more selected references are used as Proxy in the viewport.\n\nThe "
                                       "Proxy will be merged for those references, this action can't be undone.\n\n"
                                       "Do you want to continue?"))
              : Confirm(false, QStringLiteral("Merge Reference"),
                        QStringLiteral("Are you sure you want to merge the selected references?, this operation "
                                       "can't be undone."));
  if (!yes) return;
  for (KelvaronsHelper* helper : HelpersOf(handles)) helper->Merge();
  PopulateReferences();
}

void KelvaronsQtManager::OnAdvancedReset() {
  // The dialog is created on first use and then reused, so later calls only bring it forward.
  if (!theAdvancedResetDialog) {
    HWND main = GetMAXHWnd();
    // QWidget::find returns a widget only if Qt knows that window handle in this process.
    // Otherwise the manager itself becomes the parent.
    QWidget* parent = main ? QWidget::find(reinterpret_cast<WId>(main)) : nullptr;
    theAdvancedResetDialog = new KelvaronsQtAdvancedReset(parent ? parent : this);
  }
  // show() does not block, so the dialog stays open beside the manager. The two calls after it
  // matter when it is already open but covered by another window.
  theAdvancedResetDialog->show();
  theAdvancedResetDialog->raise();
  theAdvancedResetDialog->activateWindow();
}

void KelvaronsQtManager::OnToggleShowDupNamesWarnings(bool checked) {
  SetShowDuplicatedNamesWarning(checked ? TRUE : FALSE);
}

void KelvaronsQtManager::OnHelp() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpAddress), QUrl::TolerantMode)); }

void KelvaronsQtManager::OnAbout() { GetKelvaronsInterface()->About(); }

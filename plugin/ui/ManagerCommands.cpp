// The manager's command and edit slots that are not built yet: each says so
// on the listener, so that a click is never silently lost.
#include "script/Listener.h"
#include "ui/KelvaronsQtManager.h"

void KelvaronsQtManager::NotAvailableYet(const char* slot) {
  the_listener->wputs((QString::fromLatin1(slot) + QStringLiteral(": not available yet\n")).toStdWString().c_str());
  the_listener->flush();
}

void KelvaronsQtManager::OnAddPressed() { NotAvailableYet("OnAddPressed"); }
void KelvaronsQtManager::OnReloadPressed() { NotAvailableYet("OnReloadPressed"); }
void KelvaronsQtManager::OnRemovePressed() { NotAvailableYet("OnRemovePressed"); }
void KelvaronsQtManager::OnResetPressed() { NotAvailableYet("OnResetPressed"); }
void KelvaronsQtManager::OnDuplicatePressed() { NotAvailableYet("OnDuplicatePressed"); }
void KelvaronsQtManager::OnMergePressed() { NotAvailableYet("OnMergePressed"); }
void KelvaronsQtManager::OnAdvancedReset() { NotAvailableYet("OnAdvancedReset"); }
void KelvaronsQtManager::OnToggleShowDupNamesWarnings(bool) { NotAvailableYet("OnToggleShowDupNamesWarnings"); }
void KelvaronsQtManager::OnHelp() { NotAvailableYet("OnHelp"); }
void KelvaronsQtManager::OnAbout() { NotAvailableYet("OnAbout"); }
void KelvaronsQtManager::OnContextMenuRequested(QPoint) { NotAvailableYet("OnContextMenuRequested"); }
void KelvaronsQtManager::OnContextMenuOpen() { NotAvailableYet("OnContextMenuOpen"); }
void KelvaronsQtManager::OnContextMenuOpenNewSession() { NotAvailableYet("OnContextMenuOpenNewSession"); }
void KelvaronsQtManager::OnContextMenuRevealInExplorer() { NotAvailableYet("OnContextMenuRevealInExplorer"); }
void KelvaronsQtManager::OnContextMenuOverwrite() { NotAvailableYet("OnContextMenuOverwrite"); }
void KelvaronsQtManager::OnContextMenuSaveAs() { NotAvailableYet("OnContextMenuSaveAs"); }
void KelvaronsQtManager::OnContextMenuSelectNodes() { NotAvailableYet("OnContextMenuSelectNodes"); }
void KelvaronsQtManager::OnContextMenuShowDupNames() { NotAvailableYet("OnContextMenuShowDupNames"); }
void KelvaronsQtManager::OnBrowseFile() { NotAvailableYet("OnBrowseFile"); }
void KelvaronsQtManager::OnBrowseProxyFile() { NotAvailableYet("OnBrowseProxyFile"); }

// The edit slots ignore what filling the panel emits; a user's edit says
// it is not built yet.
void KelvaronsQtManager::OnNameEdited() {
  if (!updating) NotAvailableYet("OnNameEdited");
}
void KelvaronsQtManager::OnFileNameEdited() {
  if (!updating) NotAvailableYet("OnFileNameEdited");
}
void KelvaronsQtManager::OnProxyFileNameEdited() {
  if (!updating) NotAvailableYet("OnProxyFileNameEdited");
}
void KelvaronsQtManager::OnActiveToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnActiveToggled");
}
void KelvaronsQtManager::OnUseNamePrefixToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnUseNamePrefixToggled");
}
void KelvaronsQtManager::OnProxyViewportToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnProxyViewportToggled");
}
void KelvaronsQtManager::OnProxyRenderToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnProxyRenderToggled");
}
void KelvaronsQtManager::OnPersistToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnPersistToggled");
}
void KelvaronsQtManager::OnOverlayToggled(Qt::CheckState) {
  if (!updating) NotAvailableYet("OnOverlayToggled");
}
void KelvaronsQtManager::OnReloadTypeChanged(int) {
  if (!updating) NotAvailableYet("OnReloadTypeChanged");
}

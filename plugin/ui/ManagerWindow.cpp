/*
 * Opens, refreshes, queries and closes the one manager window held in theManagerWindow. The script
 * function creates it on first use and shows the same object again later. The other functions test
 * the pointer first, so they never create the window.
 */
#include "ui/ManagerWindow.h"

#include "win/MainWindowHandle.h"
#include "script/ScriptError.h"
#include "ui/KelvaronsQtManager.h"

#include <QApplication>

namespace {

constexpr wchar_t kOpenManagerName[] = L"OpenKelvaronsManager";

QWidget* HostMainWidget() {
  HWND handle = GetMAXHWnd();
  // A handle that Qt does not know as a widget also gives null, and the manager window then has no
  // parent.
  return handle ? QWidget::find(reinterpret_cast<WId>(handle)) : nullptr;
}

} // namespace

void RefreshManagerIfVisible() {
  if (theManagerWindow && theManagerWindow->isVisible()) theManagerWindow->PopulateReferences();
}

bool IsManagerVisible() { return theManagerWindow && theManagerWindow->isVisible(); }

void CloseAdvancedResetIfVisible() {
  if (theAdvancedResetDialog && theAdvancedResetDialog->isVisible()) theAdvancedResetDialog->close();
}

void CloseManagerWindows() {
  CloseAdvancedResetIfVisible();
  if (IsManagerVisible()) theManagerWindow->close();
}

ScriptValue OpenKelvaronsManager(ScriptArgs& args) {
  // Keyword arguments count as arguments too.
  ScriptArgs given;
  // Only the length matters: one positional and one keyword argument make 2 entries against the 0
  // allowed.
  given.positional.resize(args.positional.size() + args.keywords.size());
  given.CheckCount(kOpenManagerName, 0);
  // Tested before any widget is made, since Qt widgets need a QApplication; a plain
  // QCoreApplication fails the cast too.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    ThrowScriptError(std::wstring(kOpenManagerName) +
                     L": the manager window cannot be shown, the host runs without a user interface");
  if (!theManagerWindow) {
    theManagerWindow = new KelvaronsQtManager(HostMainWidget());
    // Keeps close() from deleting the window, which would leave theManagerWindow dangling for the
    // next call.
    theManagerWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  } else if (theManagerWindow->isVisible()) {
    theManagerWindow->SaveWindowGeometry();
  }
  theManagerWindow->show();
  theManagerWindow->raise();
  theManagerWindow->activateWindow();
  theManagerWindow->PopulateReferences();
  return ScriptValue::Ok();
}

// The "Reference Error" dialog (resource 132): a read-only, scrolling text of
// the failure report and an OK button, shown by the outermost operation that
// failed (through the reports of ErrorReport.h) and by a developer command.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "win/DialogResource.h"

// The dialog's layout (IDD_REFERENCE_ERROR, entry/Resources.h) as the
// module's resources describe it.
DialogResource ReferenceErrorDialogResource();

// Shows text in the dialog, modal over the host's main window, after an
// error beep; every "\n" shows as a line break. In quiet mode nothing is
// shown and nothing replaces it.
void ShowReferenceError(const MCHAR* text);

INT_PTR ReferenceErrorDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Choosing referenced and proxy scene files: the host's open-file dialog in
// Explorer style, extended by the child template 115 with a folder-history
// list (titled "Kelvarons", saved whenever a file is accepted) and a "+"
// button that numbers the typed file name one up and confirms.
#pragma once

#include "core/HostTypes.h"
#include "records/StringTabRestore.h"
#include "win/DialogResource.h"

// Template 115 and its controls.
constexpr int IDD_FILE_DIALOG_TEMPLATE = 115;
constexpr int IDC_FILE_DIALOG_STANDARD_AREA = 1119;
constexpr int IDC_FILE_DIALOG_HISTORY = 3229;
constexpr int IDC_FILE_DIALOG_HISTORY_LABEL = 3230;
constexpr int IDC_FILE_DIALOG_PLUS = 3231;

// The template's layout as the module's resources describe it.
DialogResource FileDialogTemplateResource();

// Shows the dialog titled title, opening in the folder fileName names on
// entry. Without list: on confirmation fileName becomes the chosen file's
// full path. With list: several files may be chosen, and every text the
// dialog gives back is appended to list as a new string (one file: its full
// path; several: the folder, then each file name); fileName is untouched.
// Answers false, touching neither, when the user cancelled, the dialog
// failed or the choice did not fit its 2048-character buffer.
bool GetOpenMaxFileNames(WStr& fileName, const WStr& title, StringTab* list);

// The hook procedure of the child dialog: history list, layout of the "+"
// button, and the "+" command (answers 1 for it, 0 to everything else).
UINT_PTR OpenFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

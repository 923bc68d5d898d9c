// Under --gui the host's own boxes and dialogs, which headless runs answer
// by policy, are shown to a person as Qt dialogs: a message box as a
// QMessageBox, a resource dialog as a box of its texts and push buttons, the
// open-file dialog as a QFileDialog. Each answers as the UI policy it stands
// for (UIService, OpenFileDialog.h).
#pragma once

#include "win/OpenFileDialog.h"
#include "win/UIService.h"

#include <QStringList>

#include <vector>

// The text of a message box's button id ("OK", "Cancel", "Abort", "Retry",
// "Ignore", "Yes", "No").
QString HostButtonText(int id);

// What a dialog shows a person besides its buttons: its visible, non-empty
// texts in reading order, carriage returns dropped.
QStringList DialogTexts(const UIRecord& dialog);

// The button the person pressed; closing the box answers Cancel where the
// box has it, else its default button.
int ShowHostMessageBox(const UIRecord& box);

// The push button pressed, as the one press the dialog gets; nothing when
// the person closed it (the dialog then hears WM_CLOSE).
std::vector<int> ShowHostDialog(const UIRecord& dialog);

// The folder, the files chosen there and OK; nothing when cancelled.
std::vector<OpenFileStep> ShowHostOpenFileDialog(const OpenFileDialogView& view);

// Script built-ins that drive the plug-ins' Qt windows as a user would, for
// examples and end-to-end tests:
//
//   uiPress title text            clicks the button, action or menu item of the
//                                 window titled title, found by its text ("&"
//                                 ignored), tool tip or object name
//   uiSelectRows title #(1, 3)    selects those rows (from 1) of the window's
//                                 table, as clicks would; #() clears it
//   uiSetText title name text     types text into line edit name and ends the
//                                 edit as Return does
//   uiContextMenu title           opens the table's context menu at its first
//                                 selected row (the first row when none is)
//   uiAnswer #box "Yes"           queues an answer for the next modal or popup:
//   uiAnswer #file "path"         a message box or the host's dialog by button
//   uiAnswer #menu "&Open"        text (its title and text are printed), a Qt file dialog by path
//   uiAnswer #open #("a.max")     ("" cancels), a popup menu by item text ("" closes it),
//                                 the host's open-file dialog by files (#()
//                                 cancels). Answers are taken in order.
//
// Modal windows run their own event loop, so Qt answers are given from
// zero-delay timers once a widget of their kind is on top; the host's boxes
// and open-file dialog take theirs through the UI policies. Where the host's
// boxes, dialogs and open-file dialog are shown as Qt dialogs (kvhost --gui),
// #box answers the boxes and dialogs by button and #open the file dialog.
#pragma once

#include <QString>

// Registers the built-ins. With a grab folder, each answered popup menu is
// first written there as <object name>.png and .txt. With
// showHostDialogsToAPerson the host's boxes, resource dialogs and open-file
// dialog are shown as Qt dialogs (HostDialogs.h) instead of being answered
// by policy.
void InstallUiBuiltins(const QString& grabFolder, bool showHostDialogsToAPerson);

// What went wrong with the answers (a button or item not there, answers
// never asked for), or an empty text; kvhost reports it as a fault.
QString UiAnswerProblems();

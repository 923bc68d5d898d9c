// The "Duplicated Names Warning" dialog (resource 131): the list of node
// names a referenced file holds more than once, under the reference's name,
// with an optional check box through which the automatic warning switches
// itself off.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"
#include "win/DialogResource.h"

constexpr int IDD_DUPLICATED_NAMES = 131;
constexpr int IDC_DUPLICATED_NAMES_LABEL = 3227;
constexpr int IDC_DUPLICATED_NAMES_LIST = 1023;
constexpr int IDC_DUPLICATED_NAMES_DONT_SHOW = 1008;

// The dialog's layout as the module's resources describe it.
DialogResource DuplicatedNamesDialogResource();

// Shows the dialog modally over the host's main window: listText in its
// list, referenceName in its title, the check box only when offerSwitchOff.
// Answers whether the check box was checked when the dialog closed (always
// false without the check box).
bool ShowDuplicatedNamesDialog(const MSTR& listText, const MSTR& referenceName, bool offerSwitchOff);

INT_PTR DuplicatedNamesDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

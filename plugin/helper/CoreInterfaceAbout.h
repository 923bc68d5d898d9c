// The About box of the core interface (dialog 122): the product name, the
// version and a link to the maker's web site, shown modally over the host's
// main window. The manager window's About command shows it too.
#pragma once

#include "core/HostTypes.h"
#include "win/DialogResource.h"

constexpr int IDD_ABOUT = 122;
constexpr int IDC_ABOUT_TITLE = 3227;
constexpr int IDC_ABOUT_VERSION = 1206;
constexpr int IDC_ABOUT_LINK = 1029;
constexpr int IDC_ABOUT_TEXT1 = 1008;
constexpr int IDC_ABOUT_TEXT2 = 1009;
constexpr int IDC_ABOUT_TEXT3 = 1010;

// The version the box shows.
constexpr const wchar_t* kAboutVersion = L"1.12.00";
// The address the link opens in the default browser.
constexpr const wchar_t* kAboutWebAddress = L"https://www.kelvarons.com";

// The dialog's layout as the module's resources describe it.
DialogResource AboutDialogResource();

// Shows the box and answers when the user closes it.
void ShowAboutDialog();

// Initialisation centres the box and writes the version; a click on the link
// (WM_NOTIFY, code -2) opens the web address; OK and closing end the box
// with 1. Notifications and commands are reported handled.
INT_PTR AboutDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

/*
 * Keeps one window handle for the process, null until one is set.
 */
#include "MainWindowHandle.h"

namespace {

HWND& MainWindow() {
  static HWND window = nullptr;
  return window;
}

} // namespace

HWND GetMAXHWnd() { return MainWindow(); }

void SetMAXHWnd(HWND window) { MainWindow() = window; }

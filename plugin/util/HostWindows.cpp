/*
 * Finds an editor interface through the host's core and works on windows by title or activity.
 */
#include "util/HostWindows.h"

#include "script/CoreInterfaces.h"
#include "script/FPInterface.h"
#include "win/WinUser.h"

namespace {

constexpr Interface_ID kSMEInterfaceId(0x36A243EE, 0x39B331D6);
constexpr int kMaxParticleViewsClosed = 10;
constexpr int kTitleBufferSize = 255;

} // namespace

FPInterface* GetSMEInterface() {
  static FPInterface* sme = nullptr;
  if (!sme) sme = GetCOREInterface(kSMEInterfaceId);
  return sme;
}

void CloseParticleView() {
  // DestroyWindow fails for a window of another thread, which the next search would find again;
  // the bound ends the loop then.
  for (int closed = 0; closed < kMaxParticleViewsClosed; ++closed) {
    const HWND view = FindWindowW(nullptr, L"Particle View");
    if (!view) return;
    DestroyWindow(view);
  }
}

MSTR GetActiveWindowTitle() {
  wchar_t title[kTitleBufferSize] = {};
  GetWindowTextW(GetActiveWindow(), title, kTitleBufferSize);
  return MSTR(title);
}

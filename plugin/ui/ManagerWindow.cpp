#include "ui/ManagerWindow.h"

#include "script/ScriptError.h"

namespace {

constexpr wchar_t kOpenManagerName[] = L"OpenKelvaronsManager";

} // namespace

// The window is created only by OpenKelvaronsManager, which cannot show one
// in a headless host, so there is never a window to refresh, find shown
// or close.
void RefreshManagerIfVisible() {}

bool IsManagerVisible() { return false; }

void CloseManagerWindows() {}

ScriptValue OpenKelvaronsManager(ScriptArgs& args) {
  // Keyword arguments count as arguments too.
  ScriptArgs given;
  given.positional.resize(args.positional.size() + args.keywords.size());
  given.CheckCount(kOpenManagerName, 0);
  ThrowScriptError(std::wstring(kOpenManagerName) +
                   L": the manager window cannot be shown, the host runs without a user interface");
}

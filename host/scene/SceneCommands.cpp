// The core interface's scene commands that replace or render the scene as a
// whole (reset, new scene, render), with the notifications the host
// broadcasts around them, and their script built-ins (resetMaxFile lives
// with the other file commands in SceneBuiltins.cpp; `render` here).
#include "Interface.h"
#include "notify/Notify.h"
#include "script/ScriptGlobals.h"

void Interface::FileReset(BOOL /*noPrompt*/) {
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
  ResetScene();
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
}

void Interface::FileNew() {
  BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
  ResetScene();
  BroadcastNotification(NOTIFY_SYSTEM_POST_NEW);
}

BOOL Interface::QuickRender(TimeValue /*t*/) {
  // The stand-in has no renderer: a render is its start and its end, which
  // is what plug-ins that swap content for rendering take part in.
  BroadcastNotification(NOTIFY_PRE_RENDER);
  BroadcastNotification(NOTIFY_POST_RENDER);
  return TRUE;
}

namespace {

[[maybe_unused]] const bool kInstalled = [] {
  RegisterScriptFunction(L"render", [](ScriptArgs& args) {
    args.CheckCount(L"render", 0);
    GetCOREInterface()->QuickRender();
    return ScriptValue::Ok();
  });
  return true;
}();

} // namespace

/*
 * Holds the material editor's window state and the viewports in process-wide objects built on
 * first use. Interface7's window methods log their name before they read or change the state. The
 * free setters write the same state without a log entry, so the log holds plug-in calls alone.
 */
#include "Interface7.h"

#include "notify/Notify.h"
#include "scene/ViewExp.h"

#include <array>

namespace {

struct MtlEditorWindow {
  BOOL open = FALSE;
  BOOL compact = TRUE;
  std::vector<MSTR> calls;
};

// Never deleted, so a call made while the program's static objects are being destroyed still finds
// it.
MtlEditorWindow& Window() {
  static MtlEditorWindow* window = new MtlEditorWindow;
  return *window;
}

void Record(const MCHAR* call) { Window().calls.emplace_back(call); }

} // namespace

BOOL Interface7::IsMtlDlgShowing() {
  Record(L"IsMtlDlgShowing");
  return Window().open;
}

void Interface7::OpenMtlDlg() {
  Record(L"OpenMtlDlg");
  Window().open = TRUE;
}

void Interface7::CloseMtlDlg() {
  Record(L"CloseMtlDlg");
  Window().open = FALSE;
}

BOOL Interface7::IsCompactMtlEditorMode() {
  Record(L"IsCompactMtlEditorMode");
  return Window().compact;
}

ViewExp* Interface7::GetViewExpByIndex(int index) {
  static std::array<ViewExp, 4>* const viewports = [] {
    auto* made = new std::array<ViewExp, 4>{ViewExp({0, 0}, 1.0f), ViewExp({0, 0}, 1.0f), ViewExp({0, 0}, 1.0f),
                                             ViewExp({0, 0}, 1.0f)};
    // A new or opened scene starts with viewports that look through nothing.
    const auto clear = [](void* param, NotifyInfo* info) {
      // An open: file type 0; a merge (1) keeps the views.
      if (info && info->intcode == NOTIFY_FILE_PRE_OPEN && info->callParam && *static_cast<int*>(info->callParam) != 0)
        return;
      // Also reached when info is null and on every reset.
      for (ViewExp& view : *static_cast<std::array<ViewExp, 4>*>(param)) {
        view.SetViewCamera(nullptr);
        view.SetViewSpot(nullptr);
      }
    };
    // The handlers keep the array's address, so it must outlive them; it is never freed. Being
    // inside the initializer, they register once.
    RegisterNotification(clear, made, NOTIFY_SYSTEM_POST_RESET);
    RegisterNotification(clear, made, NOTIFY_FILE_PRE_OPEN);
    return made;
  }();
  // 3 gives the last viewport; -1 and 4 give null.
  return index >= 0 && index < 4 ? &(*viewports)[static_cast<std::size_t>(index)] : nullptr;
}

Interface7* GetCOREInterface7() {
  static Interface7* const ip7 = new Interface7;
  return ip7;
}

void SetMtlDlgShowing(BOOL open) { Window().open = open ? TRUE : FALSE; }

void SetCompactMtlEditorMode(BOOL compact) { Window().compact = compact ? TRUE : FALSE; }

// Refers to the live log: later calls lengthen it and a clear empties it.
const std::vector<MSTR>& GetInterface7Calls() { return Window().calls; }

void ClearInterface7Calls() { Window().calls.clear(); }

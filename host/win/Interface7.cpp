#include "Interface7.h"

namespace {

struct MtlEditorWindow {
  BOOL open = FALSE;
  BOOL compact = TRUE;
  std::vector<MSTR> calls;
};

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

Interface7* GetCOREInterface7() {
  static Interface7* const ip7 = new Interface7;
  return ip7;
}

void SetMtlDlgShowing(BOOL open) { Window().open = open ? TRUE : FALSE; }

void SetCompactMtlEditorMode(BOOL compact) { Window().compact = compact ? TRUE : FALSE; }

const std::vector<MSTR>& GetInterface7Calls() { return Window().calls; }

void ClearInterface7Calls() { Window().calls.clear(); }

/*
 * Builds the rollout's layout in code, opens and closes the rollout, and turns its button presses
 * into work on the helper. BeginEditParams makes sure the layout is registered, lets the class
 * descriptor open the rollout, then installs a procedure bound to this helper. From then on
 * DlgProc receives the commands: the two browse buttons only write a path into the parameter
 * block, and KelvaronsPBAccessor decides what follows, while Reload, Reset and Merge call the
 * helper directly.
 */
#include "helper/KelvaronsHelperRollout.h"

#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "params/IParamBlock2.h"
#include "util/OpenMaxFileDialog.h"

namespace {

// Lets the user pick the file of parameter id; on confirmation the parameter
// takes the chosen path, and the parameter accessor reloads the reference.
void BrowseFor(KelvaronsHelper* helper, ParamID id, const MCHAR* titleStart) {
  if (!helper || !helper->pblock) return;
  // A copy that goes into the dialog holding the current path and comes back holding the choice,
  // so cancelling leaves the parameter untouched.
  WStr fileName(helper->pblock->GetStr(id, 0));
  const WStr title = WStr(titleStart) + KelvaronsHelper::GetHelperNodeName(helper);
  if (!GetOpenMaxFileNames(fileName, title, nullptr)) return;
  // For the proxy path the accessor reloads only while PB_USE_PROXY_IN_VIEWPORT is on; otherwise
  // just the stored path changes.
  helper->pblock->SetValue(id, 0, fileName.data());
}

} // namespace

DialogResource KelvaronsHelperRolloutResource() {
  using K = ControlResource::Kind;
  DialogResource dialog;
  dialog.id = IDD_HELPER_ROLLOUT;
  // Controls start at 4 and span 100, which leaves a margin of 4 on the right; the last button
  // ends at 212 + 14 = 226, inside the height of 233.
  dialog.width = 108;
  dialog.height = 233;
  dialog.fontName = L"MS Sans Serif";
  dialog.fontSize = 8;
  dialog.style = WS_CHILD | WS_VISIBLE;
  dialog.controls = {
      DialogControl(IDC_HELPER_FILE_LABEL, K::Static, L"File Name:", 4, 4, 100, 8),
      DialogControl(IDC_HELPER_FILE_NAME, K::Custom, L"", 4, 14, 84, 10),
      DialogControl(IDC_HELPER_BROWSE_FILE, K::Custom, L"...", 90, 14, 14, 10),
      DialogControl(IDC_HELPER_PROXY_LABEL, K::Static, L"Proxy File Name:", 4, 28, 100, 8),
      DialogControl(IDC_HELPER_PROXY_FILE_NAME, K::Custom, L"", 4, 38, 84, 10),
      DialogControl(IDC_HELPER_BROWSE_PROXY, K::Custom, L"...", 90, 38, 14, 10),
      DialogControl(IDC_HELPER_PROXY_VIEWPORT, K::CheckBox, L"Use Proxy in Viewport", 4, 54, 100, 10),
      DialogControl(IDC_HELPER_PROXY_RENDER, K::CheckBox, L"Use Proxy in Render", 4, 66, 100, 10),
      DialogControl(IDC_HELPER_ACTIVE, K::CheckBox, L"Active", 4, 82, 100, 10),
      DialogControl(IDC_HELPER_PERSIST, K::CheckBox, L"Persist in scene", 4, 94, 100, 10),
      DialogControl(IDC_HELPER_NAME_PREFIX, K::CheckBox, L"Use name prefix", 4, 106, 100, 10),
      DialogControl(IDC_HELPER_OVERLAY, K::CheckBox, L"Overlay", 4, 118, 100, 10),
      DialogControl(IDC_HELPER_RELOAD_ALWAYS, K::RadioButton, L"Reload Always", 4, 134, 100, 10),
      DialogControl(IDC_HELPER_RELOAD_IF_CHANGED, K::RadioButton, L"Reload Only If Changed", 4, 146, 100, 10),
      DialogControl(IDC_HELPER_RELOAD_MANUALLY, K::RadioButton, L"Reload Manually", 4, 158, 100, 10),
      DialogControl(IDC_HELPER_RELOAD, K::Custom, L"Reload", 4, 176, 100, 14),
      DialogControl(IDC_HELPER_RESET, K::Custom, L"Reset", 4, 194, 100, 14),
      DialogControl(IDC_HELPER_MERGE, K::Custom, L"Merge", 4, 212, 100, 14),
  };
  return dialog;
}

INT_PTR KelvaronsHelperDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND, UINT msg, WPARAM wParam, LPARAM) {
  // The block goes with its helper: a rollout left open over a freed helper
  // must not reach it.
  if (msg != WM_COMMAND || !helper_ || !map || !map->GetParamBlock()) return FALSE;
  // The low word is the control's id. Check boxes and radio buttons have no case here and fall to
  // default.
  switch (LOWORD(wParam)) {
  case IDC_HELPER_BROWSE_FILE: BrowseFor(helper_, PB_FILE_NAME, L"Select File for Reference "); break;
  case IDC_HELPER_BROWSE_PROXY: BrowseFor(helper_, PB_PROXY_FILE_NAME, L"Select Proxy File for Reference "); break;
  case IDC_HELPER_RELOAD: helper_->Reload(); break;
  case IDC_HELPER_RESET: helper_->Reset(); break;
  case IDC_HELPER_MERGE: helper_->Merge(); break;
  default: break;
  }
  return FALSE;
}

void KelvaronsHelper::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
  editInterface = ip;
  HINSTANCE module = GetModuleInstance();
  // Must come before the descriptor's BeginEditParams, which needs the layout to open the rollout;
  // the lookup keeps later openings from registering it again.
  if (!FindDialogResource(module, IDD_HELPER_ROLLOUT)) RegisterDialogResource(module, KelvaronsHelperRolloutResource());
  GetKelvaronsHelperDesc()->BeginEditParams(ip, this, flags, prev);
  // A new procedure for each opening, because it keeps the helper it was built with: a reused one
  // would send button presses to the helper edited earlier.
  GetKelvaronsHelperParamDesc()->SetUserDlgProc(new KelvaronsHelperDlgProc(this));
}

void KelvaronsHelper::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
  GetKelvaronsHelperDesc()->EndEditParams(ip, this, flags, next);
}

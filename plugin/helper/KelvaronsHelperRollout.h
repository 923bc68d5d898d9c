// The helper's parameter rollout (dialog 101): the parameter map shows the
// helper's parameter block in it, and KelvaronsHelperDlgProc handles the
// rest: browsing for the main and the proxy file through the open-file
// dialog, and the Reload, Reset and Merge buttons. KelvaronsHelper's
// BeginEditParams opens the rollout and installs a new procedure for the
// helper; the parameter map deletes it when the rollout closes.
#pragma once

#include "params/ParamMap2.h"
#include "win/DialogResource.h"

class KelvaronsHelper;

constexpr int IDD_HELPER_ROLLOUT = 101;
constexpr int IDC_HELPER_FILE_LABEL = 1004;
constexpr int IDC_HELPER_FILE_NAME = 1301;
constexpr int IDC_HELPER_BROWSE_FILE = 1303;
constexpr int IDC_HELPER_PROXY_LABEL = 1203;
constexpr int IDC_HELPER_PROXY_FILE_NAME = 1302;
constexpr int IDC_HELPER_BROWSE_PROXY = 1304;
constexpr int IDC_HELPER_PROXY_VIEWPORT = 1005;
constexpr int IDC_HELPER_PROXY_RENDER = 1006;
constexpr int IDC_HELPER_ACTIVE = 1007;
constexpr int IDC_HELPER_PERSIST = 1408;
constexpr int IDC_HELPER_NAME_PREFIX = 1210;
constexpr int IDC_HELPER_OVERLAY = 1410;
constexpr int IDC_HELPER_RELOAD_ALWAYS = 1030;
constexpr int IDC_HELPER_RELOAD_IF_CHANGED = 1031;
constexpr int IDC_HELPER_RELOAD_MANUALLY = 1032;
constexpr int IDC_HELPER_RELOAD = 1494;
constexpr int IDC_HELPER_RESET = 1996;
constexpr int IDC_HELPER_MERGE = 2896;

// The rollout's layout as the module's resources describe it.
DialogResource KelvaronsHelperRolloutResource();

class KelvaronsHelperDlgProc : public ParamMap2UserDlgProc {
public:
  explicit KelvaronsHelperDlgProc(KelvaronsHelper* helper) : helper_(helper) {}

  // Handles the rollout's commands only, and always answers FALSE. The
  // operations the buttons start report their own errors.
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void DeleteThis() override { delete this; }

private:
  KelvaronsHelper* helper_;
};

/*
 * Reaches the settings by two routes: GetIniInt and SetIniInt for the print-times and
 * duplicated-names keys, and MAXScript run on the host's INI file for MergeForNetworkRender. Only
 * print-times is cached; the others are read again at each call.
 */
#include "util/Settings.h"

#include "util/IniSettings.h"
#include "util/MaxScript.h"

#include "entry/Resources.h"
#include "script/FPValue.h"
#include "win/UIService.h"

namespace {

// PrintTimes is asked before every measured phase, so it is read only once.
int gPrintTimesFirstRead = 1;
int gPrintTimes = 0;

const MCHAR* PrintTimesKey() { return GetString(IDS_PRINT_TIMES); }

} // namespace

int GetPrintTimes() {
  if (!gPrintTimesFirstRead)
    return gPrintTimes;
  gPrintTimesFirstRead = 0;
  const MSTR key(PrintTimesKey());
  int value = 0;
  if (GetIniInt(key, value)) {
    gPrintTimes = value;
    return gPrintTimes;
  }
  // The key could not be read as a number, so it is written out as 0.
  SetIniInt(key, 0);
  gPrintTimes = 0;
  return 0;
}

void SetPrintTimes(int state) {
  gPrintTimes = state;
  SetIniInt(MSTR(PrintTimesKey()), state);
  gPrintTimesFirstRead = 0;
}

BOOL ShowDuplicatedNamesWarning() {
  int hide = 0;
  if (!GetIniInt(L"HideDuplicatedNamesWarning", hide))
    return TRUE;
  // The key stores the opposite sense: 1 hides the warning and gives FALSE here.
  return hide == 0 ? TRUE : FALSE;
}

void SetShowDuplicatedNamesWarning(BOOL show) {
  SetIniInt(L"HideDuplicatedNamesWarning", show ? 0 : 1);
}

int ReadMergeForNetworkRender() {
  FPValue result;
  // An absent or empty key makes the script return -1, which ends as 0 below; text that is no
  // number yields no integer and fails the type test.
  if (!RunMAXScript(L"KVMFNR=(GetINISetting (getMAXIniFile()) \"Kelvarons\" \"MergeForNetworkRender\");"
                    L"if KVMFNR==\"\" then -1 else KVMFNR as integer",
                    TRUE, &result, TRUE))
    return 0;
  if (result.type != TYPE_INT)
    return 0;
  return result.i < 0 ? 0 : result.i;
}

void WriteMergeForNetworkRender(int state) {
  RunMAXScript(state ? L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"MergeForNetworkRender\" \"1\""
                     : L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"MergeForNetworkRender\" \"0\"",
               TRUE, nullptr, TRUE);
}

BOOL CanShowDialogs() { return UIService::Get().GetQuietMode() ? FALSE : TRUE; }

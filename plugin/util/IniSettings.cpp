/*
 * Reads and writes settings by composing one line of script text and running it in the host. Reads
 * go through ReadKey, which passes on only a non-empty string; GetIniInt parses that text and
 * GetIniString copies it. The two setters check the key themselves and ignore the answer of the
 * run.
 */
#include "util/IniSettings.h"

#include "util/MaxScript.h"

#include "script/FPValue.h"

#include <array>
#include <climits>
#include <cwchar>
#include <string_view>

namespace {

constexpr std::array<std::wstring_view, 26> kKnownKeys = {
    L"PrintTimes",
    L"LastFileDir",
    L"HideDuplicatedNamesWarning",
    L"MergeForNetworkRender",
    L"DlgSizeX",
    L"DlgSizeY",
    L"DlgPosX",
    L"DlgPosY",
    L"AdvReset_Selection",
    L"AdvReset_UIGeometry",
    L"AdvReset_UIShapes",
    L"AdvReset_UILights",
    L"AdvReset_UICameras",
    L"AdvReset_UIHelpers",
    L"AdvReset_UISpaceWarps",
    L"AdvReset_UIParticleSystems",
    L"AdvReset_UIBoneObjects",
    L"AdvReset_UIBaseObject",
    L"AdvReset_UIModifiers",
    L"AdvReset_UITransform",
    L"AdvReset_UIMaterial",
    L"AdvReset_UIObjectProperties",
    L"AdvReset_UIParenting",
    L"AdvReset_UIName",
    L"AdvReset_UILayer",
    L"AdvReset_UIDeletedNodes",
};

// The developer test key; kept apart from the user settings above.
constexpr std::wstring_view kDeveloperKey = L"chango";

bool IsKnownKey(const MCHAR* key) {
  if (!key)
    return false;
  const std::wstring_view k(key);
  if (k == kDeveloperKey)
    return true;
  for (std::wstring_view known : kKnownKeys)
    if (k == known)
      return true;
  return false;
}

MSTR ReadScript(const MCHAR* key) {
  MSTR script;
  script.printf(L"GetINISetting (getMAXIniFile()) \"Kelvarons\" \"%s\";", key);
  return script;
}

// Runs the read script; the key's text when the result is a non-empty string.
bool ReadKey(const MCHAR* key, MSTR& text) {
  // The key goes into the script between quotes without any escaping, so this check has to come
  // before the text is composed.
  if (!IsKnownKey(key))
    return false;
  FPValue result;
  if (!RunMAXScript(ReadScript(key), TRUE, &result, TRUE))
    return false;
  // The type is tested first, as s has a meaning only for a string result. A missing key reads as
  // an empty string, so it fails just as an empty setting does.
  if (result.type != TYPE_STRING || !result.s || result.s[0] == L'\0')
    return false;
  text = MSTR(result.s);
  return true;
}

} // namespace

BOOL GetIniInt(const MCHAR* key, int& value) {
  MSTR text;
  if (!ReadKey(key, text))
    return FALSE;
  // The host's long is 32 bits: a number out of range reads as the nearest
  // limit, as its wcstol gives it.
  const long number = std::wcstol(text, nullptr, 10);
  // Where long is 32 bits neither comparison can hold. Where it is wider, 3000000000 becomes
  // INT_MAX here instead of being cut by the cast.
  if (number > INT_MAX)
    value = INT_MAX;
  else if (number < INT_MIN)
    value = INT_MIN;
  else
    value = static_cast<int>(number);
  return TRUE;
}

BOOL GetIniString(const MCHAR* key, MSTR& value) {
  MSTR text;
  if (!ReadKey(key, text))
    return FALSE;
  value = text;
  return TRUE;
}

void SetIniInt(const MCHAR* key, int value) {
  if (!IsKnownKey(key))
    return;
  MSTR script;
  script.printf(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"%s\" \"%d\";", key, value);
  RunMAXScript(script, TRUE, nullptr, TRUE);
}

void SetIniString(const MCHAR* key, const MCHAR* value) {
  if (!IsKnownKey(key))
    return;
  MSTR script;
  script.printf(L"SetINISetting (getMAXIniFile()) \"Kelvarons\" \"%s\" ", key);
  // Unlike the key, the value is free text, so StringLiteral supplies its quotes and escapes. A
  // null value is written as an empty text.
  script += StringLiteral(value);
  script += L';';
  RunMAXScript(script, TRUE, nullptr, TRUE);
}

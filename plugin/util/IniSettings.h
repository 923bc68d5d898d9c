// Reading and writing the plug-in's keys in section "Kelvarons" of the host's
// INI file. The plug-in never opens that file itself: each call runs one line
// of script (GetINISetting / SetINISetting on getMAXIniFile()) with quiet,
// logged errors. No call reports an error: a failed read answers FALSE and
// leaves its output alone, a failed write is lost.
//
// Keys are the fixed set the system uses (print times, last file folder,
// duplicated-names warning, network-render merging, manager window geometry,
// Advanced Reset choices, the developer key "chango"). Any other key is
// refused without running anything, so a key can never change the script.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

// TRUE, with value set to the text's leading decimal number ("12abc" gives 12,
// "abc" gives 0), when the key holds a non-empty text.
BOOL GetIniInt(const MCHAR* key, int& value);
// TRUE, with value set, when the key holds a non-empty text.
BOOL GetIniString(const MCHAR* key, MSTR& value);
void SetIniInt(const MCHAR* key, int value);
// Writes value as it is, backslashes included. Whatever the value holds, it
// reaches the INI file as the key's text and runs nothing else.
void SetIniString(const MCHAR* key, const MCHAR* value);

// The built-in functions and globals of the script language, by family.
// Internal to the script engine: installed once into the global table.
#pragma once

#include <string_view>

void InstallScriptBuiltins();
void InstallCoreBuiltins();   // print, format, assert, color, append, ...
void InstallClassBuiltins();  // the value classes and superclasses, classOf, superClassOf
void InstallFileBuiltins();   // files, folders, sysInfo, getDir
void InstallStreamBuiltins(); // createFile, openFile, readLine, eof, close
void InstallStringBuiltins(); // findString, substring, matchPattern, filterString, ...
void InstallIniBuiltins();    // getMAXIniFile, GetINISetting, SetINISetting
void InstallMaxCommandBuiltins(); // max undo, max redo

// Wildcard match: * any run of characters, ? any one character.
bool MatchWildcard(std::wstring_view text, std::wstring_view pattern, bool ignoreCase);

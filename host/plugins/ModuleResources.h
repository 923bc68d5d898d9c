// What plug-in modules take from the platform's library services: the entry
// point reasons, module handles and string tables.
//
// A module handle (HINSTANCE) is the loader's handle of the loaded library.
// String tables: a module compiles its table from one source of id/text pairs
// and exports one accessor under the name kStringTableExport. LoadStringW finds
// that export in the module the handle names, so the same lookup serves a
// module the loader opened and a program that links a plug-in statically (the
// program's handle, GetModuleHandleW(nullptr), with the accessor exported from
// the program).
#pragma once

#include "core/HostTypes.h"

// Reasons the library entry point is called with.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The library entry point a module exports as "DllMain".
using DllMainProc = BOOL (*)(HINSTANCE module, DWORD reason, void* reserved);

// The string-table accessor a module exports: the text of entry id, or null
// when the table has no such entry.
inline constexpr char kStringTableExport[] = "ModuleStringTableEntry";
using StringTableProc = const wchar_t* (*)(UINT id);

// Copies string-table entry id of module into buffer, cut to bufferMax - 1
// characters and always null-terminated. Answers the number of characters
// copied: 0 when the module has no string table or no such entry, when the
// entry is empty, or when bufferMax is below 1 (then nothing is written).
int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int bufferMax);

// The handle of a loaded module by file name (as the loader was given it), or
// of the program itself for null. Null when no such module is loaded.
HMODULE GetModuleHandleW(const wchar_t* moduleName);

// Turns off thread attach and detach calls of module's entry point. This
// loader never makes them, so there is nothing to switch; answers TRUE for a
// module handle and FALSE for null.
BOOL DisableThreadLibraryCalls(HMODULE module);

// Basic platform types and macros that the host's interfaces are written in.
// Text is wide everywhere: wchar_t is 32-bit on this platform, and every
// host string, string table and script text is a wchar_t string.
#pragma once

#include <cstddef>
#include <cstdint>

using MCHAR = wchar_t;
using TCHAR = wchar_t;
#define _M(x) L##x
#ifndef _T
#define _T(x) L##x
#endif

using BOOL = int;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Opaque handles of the windowing layer. A module handle is the loader's own
// handle of a loaded library; windows are ids handed out by the UI service.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HWND__;
using HWND = HWND__*;

using SClass_ID = ULONG;
using TimeValue = int;

// Ticks per second of the host's time base.
constexpr TimeValue TIME_TICKSPERSEC = 4800;
constexpr TimeValue TIME_NegInfinity = static_cast<TimeValue>(0x80000000);
constexpr TimeValue TIME_PosInfinity = 0x7fffffff;

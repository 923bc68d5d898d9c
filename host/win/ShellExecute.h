// Opening a document or web address with the program the system associates
// with it (the default browser for an address). Headless, nothing is started:
// every request is recorded, and tests read the records.
#pragma once

#include "core/HostTypes.h"

#include <functional>
#include <string>
#include <vector>

using LPCWSTR = const wchar_t*;

// Show commands of the started program.
constexpr int SW_SHOWNORMAL = 1;

struct ShellExecuteRecord {
  HWND owner = nullptr;
  std::wstring verb; // "open", ...; empty for the default verb
  std::wstring file;
  std::wstring parameters;
  std::wstring directory;
  int showCommand = 0;
};

// Records the request and answers a value above 32, the system's success.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand);

const std::vector<ShellExecuteRecord>& GetShellExecuteRecords();
// Called with every request once it is recorded (kvhost prints it); null for
// none.
void SetShellExecuteObserver(std::function<void(const ShellExecuteRecord&)> observer);
void ClearShellExecuteRecords();

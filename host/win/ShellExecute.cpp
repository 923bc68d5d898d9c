/*
 * Logs each request in a process-wide list, passes the stored record to the observer if one is
 * set, and answers a fixed success value.
 */
#include "ShellExecute.h"

#include <cstdint>

namespace {

// The system answers values above 32 for success.
constexpr std::uintptr_t kShellExecuteSuccess = 42;

std::vector<ShellExecuteRecord>& Records() {
  static std::vector<ShellExecuteRecord> records;
  return records;
}

std::function<void(const ShellExecuteRecord&)>& Observer() {
  static std::function<void(const ShellExecuteRecord&)> observer;
  return observer;
}

std::wstring Text(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }

} // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand) {
  Records().push_back({owner, Text(verb), Text(file), Text(parameters), Text(directory), showCommand});
  // The observer gets a reference into the vector, so it must copy what it wants to keep: a later
  // request may move the records, and clearing destroys them.
  if (Observer()) Observer()(Records().back());
  return reinterpret_cast<HINSTANCE>(kShellExecuteSuccess);
}

const std::vector<ShellExecuteRecord>& GetShellExecuteRecords() { return Records(); }

void ClearShellExecuteRecords() { Records().clear(); }

void SetShellExecuteObserver(std::function<void(const ShellExecuteRecord&)> observer) {
  Observer() = std::move(observer);
}

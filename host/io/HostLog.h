// The host's log: warnings and reports of host operations that are not
// errors (a scene file whose object of an unknown class was skipped, ...).
// Entries stay in memory until cleared, so tests and the command-line host
// can read what an operation reported.
#pragma once

#include "core/WStr.h"

#include <vector>

enum class LogLevel { Info, Warning };

struct LogEntry {
  LogLevel level;
  WStr text;
};

class HostLog {
public:
  void Add(LogLevel level, WStr text);
  void Warning(WStr text) { Add(LogLevel::Warning, std::move(text)); }

  const std::vector<LogEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

private:
  std::vector<LogEntry> entries_;
};

// The process's one log.
HostLog& GetHostLog();

/*
 * Appends entries in call order to one log, built on first use.
 */
#include "HostLog.h"

void HostLog::Add(LogLevel level, WStr text) { entries_.push_back({level, std::move(text)}); }

HostLog& GetHostLog() {
  static HostLog log;
  return log;
}

/*
 * Keeps the shown text in the base class's mErrorStr and composes it again when the line becomes
 * known.
 */
#include "ScriptError.h"

ScriptError::ScriptError(Kind kind, std::wstring message, int line)
    : MAXException(L"", 0), kind_(kind), message_(std::move(message)), line_(line) {
  Compose();
}

void ScriptError::SetLineIfUnknown(int line) {
  // Zero and below count as unknown; once a positive line is set, later calls change nothing.
  if (line_ > 0 || line <= 0) return;
  line_ = line;
  Compose();
}

std::wstring ScriptError::FullText() const { return mErrorStr.str(); }

void ScriptError::Compose() {
  std::wstring text = kind_ == Kind::Syntax ? L"-- Syntax error" : L"-- Runtime error";
  if (line_ > 0) text += L" in line " + std::to_wstring(line_);
  text += L": " + message_;
  mErrorStr = WStr(std::move(text));
}

void ThrowScriptError(std::wstring message) { throw ScriptError(ScriptError::Kind::Runtime, std::move(message)); }

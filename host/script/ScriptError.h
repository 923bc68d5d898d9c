// ScriptError: a script that cannot be read or fails while it runs. It
// carries the bare message, the kind and the line (1-based, 0 when no line
// is known) of the script it happened in; FullText is what the listener and
// kvhost show.
#pragma once

#include "core/MaxException.h"

#include <string>

class ScriptError : public MAXException {
public:
  enum class Kind { Syntax, Runtime };

  ScriptError(Kind kind, std::wstring message, int line = 0);

  Kind GetKind() const { return kind_; }
  const std::wstring& Message() const { return message_; }
  int Line() const { return line_; }
  // Sets the line when none is known yet (the innermost line wins).
  void SetLineIfUnknown(int line);

  // "-- Syntax error in line 3: <message>" / "-- Runtime error in line 5: <message>".
  std::wstring FullText() const;

private:
  void Compose();

  Kind kind_;
  std::wstring message_;
  int line_;
};

// Raises a runtime ScriptError; the evaluator adds the line.
[[noreturn]] void ThrowScriptError(std::wstring message);

// The script listener's output stream (the_listener): scripts print to it
// and the plug-in writes its diagnostics to it. Everything written is kept
// so tests can read it; a sink (kvhost sets one to standard output) receives
// the text written since the last flush whenever the stream is flushed.
#pragma once

#include "core/HostTypes.h"

#include <functional>
#include <string>

class WindowStream {
public:
  // Formats with the host's wide rules (FormatWide: %s takes a wide string).
  void printf(const MCHAR* format, ...);
  void wputs(const MCHAR* text);
  void puts(const MCHAR* text) { wputs(text); }
  // Hands the text written since the last flush to the sink.
  void flush();

  // Everything written since the last ClearText.
  const std::wstring& Text() const { return text_; }
  void ClearText();

  using Sink = std::function<void(const std::wstring& text)>;
  void SetSink(Sink sink);

private:
  std::wstring text_;
  std::size_t flushed_ = 0;
  Sink sink_;
};

extern WindowStream* const the_listener;

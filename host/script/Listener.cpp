/*
 * Collects listener text in one growing string and uses flushed_ as an index into it, so each
 * flush passes on just the new part.
 */
#include "Listener.h"

#include "core/WStr.h"

#include <cstdarg>

void WindowStream::printf(const MCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  text_ += FormatWideV(format, args);
  va_end(args);
}

void WindowStream::wputs(const MCHAR* text) {
  if (text) text_ += text;
}

void WindowStream::flush() {
  if (flushed_ > text_.size()) flushed_ = text_.size();
  if (sink_ && flushed_ < text_.size()) sink_(text_.substr(flushed_));
  // Advances even without a sink, so a sink set later does not receive text flushed earlier.
  flushed_ = text_.size();
}

void WindowStream::ClearText() {
  text_.clear();
  flushed_ = 0;
}

void WindowStream::SetSink(Sink sink) { sink_ = std::move(sink); }

namespace {
WindowStream theListenerStream;
}

WindowStream* const the_listener = &theListenerStream;

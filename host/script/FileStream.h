// FileStream: a text file a script writes or reads line by line, made by the
// createFile and openFile built-ins and used by format and print (to:),
// readLine, eof and close. Internal to the script engine.
#pragma once

#include "ScriptValue.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class FileStream : public ScriptObject {
public:
  // Opens path in a mode of the C library's kind: "r", "w" or "a", then an
  // optional "+" (reading and writing) and "t" or "b" (both the same here:
  // text is UTF-8 with "\n" line ends, "\r\n" read as one). Answers null when
  // the file cannot be opened (missing for "r", its folder missing for "w").
  // Raises a script error for an unknown mode.
  static std::shared_ptr<FileStream> Open(const std::wstring& path, std::wstring_view mode);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream() override;

  std::wstring ClassName() const override { return L"FileStream"; }
  std::wstring Text() const override;

  // Each write reaches the file at once: the script's globals live as long
  // as the process, so a stream a script never closes is never destroyed,
  // and its text must not wait in a buffer. Raises a script error on a
  // closed stream or one not open for writing.
  void Write(std::string_view utf8);
  // The next line without its line end. Raises a script error at the end
  // of the file, on a closed stream or one not open for reading.
  std::wstring ReadLine();
  // Whether nothing is left to read. Raises a script error on a closed
  // stream.
  bool AtEnd();
  // Closing a closed stream does nothing.
  void Close();

private:
  FileStream(std::FILE* file, std::wstring path, bool reads, bool writes);
  void CheckOpen(std::wstring_view fn) const;
  // Readers and writers of one C stream must reposition between the two.
  void Turn(bool toWrite);

  std::FILE* file_;
  std::wstring path_;
  bool reads_;
  bool writes_;
  bool lastWrote_ = false;
};

// The stream v holds; raises "<fn> needs a file stream, got: <v>" for any
// other value.
std::shared_ptr<FileStream> FileStreamArg(const ScriptValue& v, std::wstring_view fn);

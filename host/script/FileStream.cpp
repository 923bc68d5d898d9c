/*
 * Wraps one C stream for line-based UTF-8 text. Open turns the script's mode into a C mode and two
 * permissions, which Write, ReadLine and AtEnd check after CheckOpen and before touching the
 * stream. Turn then handles the switch between reading and writing, and a null file_ marks a
 * closed stream.
 */
#include "FileStream.h"

#include "ScriptError.h"
#include "core/WStr.h"
#include "win/HostPaths.h"

std::shared_ptr<FileStream> FileStream::Open(const std::wstring& path, std::wstring_view mode) {
  bool plus = false, kind = false, valid = !mode.empty() && std::wstring_view(L"rwa").find(mode[0]) != std::wstring_view::npos;
  for (std::size_t i = 1; valid && i < mode.size(); ++i) {
    // Each suffix kind may appear once, in either order: "rb+" and "r+b" both open as "r+b", while
    // "rtb" fails because t and b share one flag.
    bool& seen = mode[i] == L'+' ? plus : kind;
    valid = (mode[i] == L'+' || mode[i] == L't' || mode[i] == L'b') && !seen;
    seen = true;
  }
  if (!valid) ThrowScriptError(L"Unknown file mode: \"" + std::wstring(mode) + L"\"");
  std::string cmode(1, static_cast<char>(mode[0]));
  if (plus) cmode += '+';
  cmode += 'b'; // line ends are handled here, the same on every platform
  std::FILE* file = std::fopen(ToNativePath(path).c_str(), cmode.c_str());
  if (!file) return nullptr;
  return std::shared_ptr<FileStream>(new FileStream(file, path, mode[0] == L'r' || plus, mode[0] != L'r' || plus));
}

FileStream::FileStream(std::FILE* file, std::wstring path, bool reads, bool writes)
    : file_(file), path_(std::move(path)), reads_(reads), writes_(writes) {}

FileStream::~FileStream() { Close(); }

std::wstring FileStream::Text() const { return L"<File:" + path_ + L">"; }

void FileStream::CheckOpen(std::wstring_view fn) const {
  if (!file_) ThrowScriptError(std::wstring(fn) + L": the stream is closed: " + Text());
}

void FileStream::Turn(bool toWrite) {
  // A seek of zero keeps the position but satisfies the C library's rule for changing direction on
  // an update stream.
  if (lastWrote_ != toWrite) std::fseek(file_, 0, SEEK_CUR);
  lastWrote_ = toWrite;
}

void FileStream::Write(std::string_view utf8) {
  CheckOpen(L"write");
  if (!writes_) ThrowScriptError(L"The stream is not open for writing: " + Text());
  Turn(true);
  if (std::fwrite(utf8.data(), 1, utf8.size(), file_) != utf8.size() || std::fflush(file_) != 0)
    ThrowScriptError(L"Cannot write to " + Text());
}

std::wstring FileStream::ReadLine() {
  CheckOpen(L"readLine");
  if (!reads_) ThrowScriptError(L"The stream is not open for reading: " + Text());
  Turn(false);
  std::string line;
  int c = std::fgetc(file_);
  // Only an end of file before the first byte is an error; an empty line returns "", and a last
  // line without "\n" is still returned.
  if (c == EOF) ThrowScriptError(L"Read past end of file: " + Text());
  for (; c != EOF && c != '\n'; c = std::fgetc(file_)) line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Decoding waits for the whole line, so a multi-byte character is not split.
  return WStr::FromUTF8(line).str();
}

bool FileStream::AtEnd() {
  CheckOpen(L"eof");
  if (!reads_) return true;
  Turn(false);
  const int c = std::fgetc(file_);
  if (c == EOF) return true;
  // Pushing the byte back makes this a peek, so the next ReadLine still sees it.
  std::ungetc(c, file_);
  return false;
}

void FileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::shared_ptr<FileStream> FileStreamArg(const ScriptValue& v, std::wstring_view fn) {
  if (v.Is(ScriptValue::Kind::Object))
    if (auto stream = std::dynamic_pointer_cast<FileStream>(v.AsObject())) return stream;
  ThrowScriptError(std::wstring(fn) + L" needs a file stream, got: " + v.Repr());
}

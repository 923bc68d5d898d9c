/*
 * Collects a script's bytes from a file, a string or a stream, decodes them in one place and runs
 * them through the script engine, with the shared listener tied to standard output for the length
 * of the run.
 */
#include "ScriptRunner.h"

#include "Listener.h"
#include "ScriptEngine.h"
#include "core/WStr.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Runs text with the listener going to standard output; the error, if any,
// goes to standard error after the listener's text.
int RunText(const std::wstring& text, bool echo) {
  the_listener->SetSink([](const std::wstring& out) {
    std::cout << WStr(out).ToUTF8();
    std::cout.flush();
  });
  int code = 0;
  try {
    const ScriptValue value = ScriptEngine::Run(text, true);
    if (echo) the_listener->wputs((value.Repr() + L"\n").c_str());
  } catch (const ScriptError& e) {
    the_listener->flush();
    std::cerr << WStr(e.FullText()).ToUTF8() << std::endl;
    code = 1;
  }
  the_listener->flush();
  // Detached after the flush above, so that text still held by the listener reaches standard
  // output first.
  the_listener->SetSink(nullptr);
  return code;
}

std::wstring Decode(const std::string& bytes) {
  // A leading byte order mark is dropped so that the parser does not meet it as a character.
  const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  return WStr::FromUTF8(std::string_view(bytes).substr(bom ? 3 : 0)).str();
}

} // namespace

namespace ScriptRunner {

int RunFile(const std::string& path) {
  // Binary mode keeps the bytes as stored, with no line end translation before decoding.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "Cannot read script file: " << path << std::endl;
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return RunText(Decode(bytes), false);
}

int RunExpression(const std::string& utf8Text) { return RunText(Decode(utf8Text), true); }

int RunStream(std::istream& in) {
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return RunText(Decode(bytes), true);
}

} // namespace ScriptRunner

// File streams of scripts against real files: what createFile, openFile,
// format and print (to:), readLine, eof and close do to the file and answer,
// and the errors of a closed stream, a wrong direction and the end of a file.
#include "host/support/TestFolder.h"
#include "script/Listener.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"
#include "script/ScriptGlobals.h"
#include "win/HostPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class ScriptFileStreams : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = TestCaseFolder("kv_script_streams_");
    SetScriptGlobal(L"p", ScriptValue(FromNativePath(dir_ / "a.txt")));
    SetScriptGlobal(L"kvDir", ScriptValue(FromNativePath(dir_) + L"/"));
  }
  void TearDown() override {
    ScriptEngine::Run(L"f = undefined"); // the last hold of a stream closes it
    fs::remove_all(dir_);
  }
  // Puts the file a.txt as text says (UTF-8 bytes), or removes it (null).
  void Prepare(const char* text) {
    fs::remove(dir_ / "a.txt");
    if (text) std::ofstream(dir_ / "a.txt", std::ios::binary) << text;
  }
  std::string Read() {
    std::ifstream in(dir_ / "a.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

struct StreamCase {
  const char* before;   // a.txt before the script (null: no file)
  const wchar_t* script; // p is the path of a.txt
  const wchar_t* printed;
  const char* after;    // a.txt after it (null: no file)
};

TEST_F(ScriptFileStreams, WriteAndReadBackLineByLine) {
  const StreamCase cases[] = {
      {nullptr,
       L"f = createFile p; format \"% and %\\n\" 1 \"two\" to:f; print #(3, \"x\") to:f; close f\n"
       L"f = openFile p; lines = #(); while not eof f do append lines (readLine f); close f; lines",
       L"#(\"1 and two\", \"#(3, \\\"x\\\")\")", "1 and two\n#(3, \"x\")\n"},
      // createFile empties a file; lines end in \n or \r\n, the last maybe in neither
      {"old\n", L"close (createFile p)", L"OK", ""},
      {"one\r\ntwo", L"f = openFile p; r = #(eof f, readLine f, readLine f, eof f); close f; r",
       L"#(false, \"one\", \"two\", true)", "one\r\ntwo"},
      {"", L"f = openFile p; r = eof f; close f; r", L"true", ""},
      // text is UTF-8 both ways
      {"\xC3\x9C" "berzug\n", L"f = openFile p mode:\"a+\"; r = readLine f; format \"Gr\u00F6\u00DFe\\n\" to:f; close f; r",
       L"\"\xDC" L"berzug\"", "\xC3\x9C" "berzug\nGr\xC3\xB6\xC3\x9F" "e\n"},
      // append, and reading then writing in one stream
      {"a\n", L"f = openFile p mode:\"a\"; format \"b\\n\" to:f; close f", L"OK", "a\nb\n"},
      {"xyz\nrest\n", L"f = openFile p mode:\"r+\"; l = readLine f; format \"W\" to:f; close f; l", L"\"xyz\"",
       "xyz\nWest\n"},
      {"x", L"f = openFile p mode:\"wt\"; print 1.5 to:f; close f", L"OK", "1.5\n"},
      // a file that cannot be opened is undefined, and nothing is made
      {nullptr, L"#(openFile p, openFile p mode:\"r+\", createFile (kvDir + \"no/such/folder.txt\"))",
       L"#(undefined, undefined, undefined)", nullptr},
      // a stream's class; closing twice is no error
      {"", L"f = openFile p; c = classOf f; close f; close f; c", L"FileStream", ""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(WStr(c.script).ToUTF8());
    Prepare(c.before);
    the_listener->ClearText();
    EXPECT_EQ(ScriptEngine::Run(c.script).Repr(), c.printed);
    EXPECT_EQ(the_listener->Text(), L"") << "nothing written to a stream reaches the listener";
    EXPECT_EQ(fs::exists(dir_ / "a.txt"), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(Read(), c.after);
    }
  }
}

TEST_F(ScriptFileStreams, WritesReachTheDiskBeforeTheClose) {
  Prepare(nullptr);
  ScriptEngine::Run(L"f = createFile p; format \"kept\" to:f");
  EXPECT_EQ(Read(), "kept") << "a script that never closes its stream still leaves its text";
}

struct StreamErrorCase {
  const char* before;
  const wchar_t* script;
  const wchar_t* message;
};

TEST_F(ScriptFileStreams, MisusesAreScriptErrors) {
  const StreamErrorCase cases[] = {
      {nullptr, L"f = createFile p; close f; format \"x\" to:f", L"write: the stream is closed: <File:"},
      {nullptr, L"f = createFile p; close f; print 1 to:f", L"write: the stream is closed: <File:"},
      {"a\n", L"f = openFile p; close f; readLine f", L"readLine: the stream is closed: <File:"},
      {"a\n", L"f = openFile p; close f; eof f", L"eof: the stream is closed: <File:"},
      {"a\n", L"f = openFile p; readLine f; readLine f", L"Read past end of file: <File:"},
      {"a\n", L"f = openFile p; format \"x\" to:f", L"The stream is not open for writing: <File:"},
      {nullptr, L"f = createFile p; readLine f", L"The stream is not open for reading: <File:"},
      {"a\n", L"openFile p mode:\"rw\"", L"Unknown file mode: \"rw\""},
      {"a\n", L"openFile p mode:\"\"", L"Unknown file mode: \"\""},
      {nullptr, L"format \"x\" to:3", L"format to: needs a file stream, got: 3"},
      {nullptr, L"readLine p", L"readLine needs a file stream, got: \""},
      {nullptr, L"close undefined", L"close needs a file stream, got: undefined"},
  };
  for (const StreamErrorCase& c : cases) {
    SCOPED_TRACE(WStr(c.script).ToUTF8());
    Prepare(c.before);
    try {
      ScriptEngine::Run(c.script);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Message().substr(0, std::wcslen(c.message)), c.message) << WStr(e.Message()).ToUTF8();
    }
  }
}

} // namespace

// A script that keeps a scene object in a variable after the object is gone
// (deleted, or the scene reset) gets a script error when it uses it, never
// freed memory; printing and comparing such a value still work.
#include "scene/Interface.h"
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

namespace {

class ScriptDeletedObject : public ::testing::Test {
protected:
  void TearDown() override { GetCOREInterface()->ResetScene(); }

  static std::wstring ErrorOf(const wchar_t* script) {
    try {
      ScriptEngine::Run(script);
    } catch (const ScriptError& e) {
      return e.Message();
    }
    return L"(no error)";
  }
};

TEST_F(ScriptDeletedObject, UseRaisesAScriptError) {
  for (const wchar_t* script : {
           L"b = box name:\"B\"\ndelete b\nb.name",
           L"b = box name:\"B\"\nresetMaxFile #noPrompt\nb.name = \"C\"",
           L"l = LayerManager.newLayerFromName \"P\"\nresetMaxFile #noPrompt\nl.name",
           L"l = LayerManager.newLayerFromName \"P\"\nresetMaxFile #noPrompt\nl.addNode (box())",
       }) {
    EXPECT_EQ(ErrorOf(script), L"Attempt to access deleted scene object") << WStr(script).ToUTF8();
  }
}

TEST_F(ScriptDeletedObject, PrintsAndComparesWithoutTheObject) {
  EXPECT_EQ(ScriptEngine::Run(L"b = box name:\"B\"\nc = b\ndelete b\n#(b, b == c, b == undefined)").Repr(),
            L"#(<Deleted scene object>, true, false)");
  EXPECT_EQ(ScriptEngine::Run(L"b = box name:\"Kept\"\nb.name").Repr(), L"\"Kept\"") << "live objects are untouched";
}

} // namespace

// What scripts ask of a scene before they touch it: an object's class and
// superclass compared with class values, a modifier found by its name in a
// node's `modifiers`, and whether a node they hold is still valid.
#include "SceneFixture.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

namespace {

class SceneScriptQueriesTest : public SceneTest {
protected:
  static std::wstring Printed(const wchar_t* script) { return ScriptEngine::Run(script).Repr(); }
  // The crate has two modifiers named alike but for case, one renamed; the
  // lid is held by a variable after its deletion (kept by the undo buffer)
  // and the ghost after a deletion outside any undo.
  void SetUp() override {
    SceneTest::SetUp();
    ScriptEngine::Run(L"crate = box name:\"Crate\"\n"
                      L"addModifier crate (bend angle:30)\n"
                      L"addModifier crate (taper name:\"Squash Top\" amount:0.5)\n"
                      L"addModifier crate (bend name:\"bend\" angle:60)\n"
                      L"ring = circle name:\"Ring\"; pivot = point name:\"Pivot\"\n"
                      L"lid = box name:\"Lid\"; ghost = box name:\"Ghost\"\n"
                      L"undo on (delete lid)\n"
                      L"delete ghost");
  }
};

struct QueryCase {
  const wchar_t* script;
  const wchar_t* printed;
};

TEST_F(SceneScriptQueriesTest, ClassesModifiersByNameAndValidNodes) {
  const QueryCase cases[] = {
      // classes print as their names and compare by identity
      {L"classOf crate", L"Box"},
      {L"classOf crate == Box", L"true"},
      {L"classOf crate == Sphere", L"false"},
      {L"classOf crate == box", L"true"},
      {L"classOf crate.baseObject == Box", L"true"},
      {L"superClassOf crate", L"GeometryClass"},
      {L"superClassOf crate == GeometryClass", L"true"},
      {L"#(classOf ring, superClassOf ring, classOf pivot, superClassOf pivot)", L"#(Circle, Shape, Point, Helper)"},
      {L"#(classOf crate.bend, superClassOf crate.bend)", L"#(Bend, Modifier)"},
      {L"classOf Box", L"GeometryClass"},
      {L"superClassOf Box", L"undefined"},
      {L"classOf (Box name:\"Made\") == Box", L"true"},
      // values that are no scene objects
      {L"#(classOf 1, classOf 1.5, classOf \"s\", classOf #n, classOf true, classOf undefined)",
       L"#(Integer, Float, String, Name, BooleanClass, UndefinedClass)"},
      {L"#(classOf #(1), classOf #{1}, classOf [1,2,3], classOf (color 1 2 3))", L"#(Array, BitArray, Point3, Color)"},
      {L"#(classOf \"s\" == String, classOf 3 == Float, superClassOf 3, superClassOf \"s\")",
       L"#(true, false, Number, Value)"},
      {L"Color 255 0 0", L"(color 255 0 0)"},
      // modifiers by name, case ignored, the first of two alike
      {L"crate.modifiers[#bend].angle", L"60.0"},
      {L"crate.modifiers[\"BEND\"] == crate.modifiers[1]", L"true"},
      {L"crate.modifiers[\"squash top\"].amount", L"0.5"},
      {L"crate.modifiers[#none]", L"undefined"},
      {L"crate.modifiers[3].angle", L"30.0"},
      {L"m = crate.modifiers; m[#bend] == crate.modifiers[1]", L"true"},
      // valid nodes
      {L"#(isValidNode crate, isValidNode lid, isValidNode ghost)", L"#(true, false, false)"},
      {L"#(isValidNode undefined, isValidNode 3, isValidNode crate.bend, isValidNode \"Crate\")",
       L"#(false, false, false, false)"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(Printed(c.script), c.printed) << WStr(c.script).ToUTF8();
}

TEST_F(SceneScriptQueriesTest, WrongUsesAreScriptErrors) {
  const wchar_t* const scripts[] = {
      L"#(1, 2)[#bend]",          // plain arrays take positions only
      L"crate.modifiers[#bend] = 1", // by name is for reading
      L"Integer 3",               // a value class makes nothing
      L"GeometryClass()",
      L"classOf ghost",           // the deleted object's class is not asked of freed memory
      L"classOf()",
  };
  for (const wchar_t* script : scripts) EXPECT_THROW(ScriptEngine::Run(script), ScriptError) << WStr(script).ToUTF8();
}

} // namespace

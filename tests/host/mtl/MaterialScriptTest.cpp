// Materials built by scripts: the constructors with keyword parameters,
// parameters and names by property, a multi material's slot count, a node's
// material, and what scripts get wrong.
#include "MtlFixture.h"
#include "mtl/BitmapTex.h"
#include "mtl/MultiMtl.h"
#include "mtl/StdMtl.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

namespace {

class MaterialScriptTest : public MtlTest {
protected:
  static ScriptValue Run(const wchar_t* script) { return ScriptEngine::Run(script); }
  static std::wstring Printed(const wchar_t* script) { return Run(script).Repr(); }
  // The message of the error script raises.
  static std::wstring ErrorOf(const wchar_t* script) {
    try {
      Run(script);
    } catch (const ScriptError& e) {
      return e.Message();
    }
    // No expected message starts with this text, so a script that wrongly succeeds fails the
    // comparison in the mistakes test.
    return L"(no error)";
  }
};

TEST_F(MaterialScriptTest, ScriptBuildsMaterialsAndAssignsThemToNodes) {
  // The last script line renames the material through the node, not through m. Reading "Oak" back
  // from the C++ object therefore shows that the node holds the material itself and not a copy.
  // The variables b and m outlive this call, and later runs use m again.
  Run(L"b = box name:\"Crate\"\n"
      L"m = standardMaterial name:\"Wood\" glossiness:40 diffuse:(color 255 0 0)\n"
      L"m.diffuseMap = bitmapTexture fileName:\"wood.png\"\n"
      L"b.material = m\n"
      L"$Crate.material.name = \"Oak\"");
  INode* crate = ip->GetINodeByName(L"Crate");
  ASSERT_NE(crate, nullptr);
  auto* mtl = dynamic_cast<StdMtl*>(crate->GetMtl());
  ASSERT_NE(mtl, nullptr);
  EXPECT_EQ(mtl->GetName(), L"Oak");
  EXPECT_FLOAT_EQ(mtl->GetParamBlock(0)->GetFloat(StdMtl::kGlossiness), 40.0f);
  // Script colors run from 0 to 255 and the parameter block from 0 to 1, so 255 0 0 arrives as 1,
  // 0, 0. Glossiness is not scaled: 40 stays 40.
  EXPECT_EQ(mtl->GetParamBlock(0)->GetColor(StdMtl::kDiffuse), Color(1.0f, 0.0f, 0.0f));
  auto* map = dynamic_cast<BitmapTex*>(mtl->GetParamBlock(0)->GetReferenceTarget(StdMtl::kDiffuseMap));
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->GetParamBlock(0)->GetStr(BitmapTex::kFileName), L"wood.png");

  EXPECT_EQ(Printed(L"$Crate.material.name"), L"\"Oak\"");
  EXPECT_EQ(Printed(L"$Crate.material.diffuseMap.fileName"), L"\"wood.png\"");
  EXPECT_EQ(Printed(L"$Crate.material == m"), L"true");

  // Two nodes share one material; undefined takes it off.
  Run(L"b2 = box name:\"Lid\"; b2.material = m");
  // Compares pointers: both nodes must refer to the very object that Crate already had.
  EXPECT_EQ(ip->GetINodeByName(L"Lid")->GetMtl(), mtl);
  Run(L"b2.material = undefined");
  EXPECT_EQ(ip->GetINodeByName(L"Lid")->GetMtl(), nullptr);
  EXPECT_EQ(Printed(L"b2.material"), L"undefined");
}

TEST_F(MaterialScriptTest, MultiMaterialSlotsFollowNumsubs) {
  Run(L"mm = multiMaterial numsubs:3 name:\"Mixed\"\n"
      L"mm.names = #(\"a\", \"b\", \"c\")\n"
      L"box name:\"Crate\"\n"
      L"$Crate.material = mm");
  auto* multi = dynamic_cast<MultiMtl*>(ip->GetINodeByName(L"Crate")->GetMtl());
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->GetName(), L"Mixed");
  EXPECT_EQ(multi->NumSubMtls(), 3);
  // The block counts from zero, so index 2 is the third name, "c".
  EXPECT_STREQ(multi->GetParamBlock(0)->GetStr(MultiMtl::kNames, 0, 2), L"c");
  // Ids count from one and are filled in by default, since the script never set them.
  EXPECT_EQ(Printed(L"mm.materialIDList"), L"#(1, 2, 3)");

  Run(L"mm.numsubs = 5");
  EXPECT_EQ(Printed(L"mm.numsubs"), L"5");
  // Going from 3 to 5 must lengthen the per-slot names as well, and the check after this one looks
  // at index 4, the last new slot, which must come with a material instead of null.
  EXPECT_EQ(multi->GetParamBlock(0)->Count(MultiMtl::kNames), 5);
  EXPECT_NE(multi->GetSubMtl(4), nullptr);

  // The parentheses make the script construct the material first and then read the property from
  // the result.
  EXPECT_EQ(Printed(L"(multiMaterial()).numsubs"), L"10") << "ten slots unless asked otherwise";
}

TEST_F(MaterialScriptTest, MistakesAreScriptErrors) {
  // The first two cases need this node to exist, so that they fail on the assigned value and not
  // on a missing $Crate.
  Run(L"box name:\"Crate\"");
  const struct {
    const wchar_t* script;
    const wchar_t* error;
  } cases[] = {
      {L"$Crate.material = 3", L"material needs a material, got: 3"},
      {L"$Crate.material = bitmapTexture()", L"material needs a material, got: "},
      {L"multiMaterial numsubs:(-1)", L"numsubs must be 0 or more, got: -1"},
      {L"(multiMaterial numsubs:1).numsubs = -2", L"numsubs must be 0 or more, got: -2"},
      {L"standardMaterial shininess:3", L"Unknown property: \"shininess\""},
      {L"standardMaterial 3", L"Argument count error: standardMaterial wanted 0, got 1"},
  };
  for (const auto& c : cases) {
    const std::wstring error = ErrorOf(c.script);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the result is 0 on a match and npos otherwise. The bitmapTexture case depends on it, because
    // its expected text stops after "got: " and leaves the printed value open.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << WStr(c.script).ToUTF8() << " gave " << WStr(error).ToUTF8();
  }
  // The two refused assignments must also leave the node as it was, with no material.
  EXPECT_EQ(ip->GetINodeByName(L"Crate")->GetMtl(), nullptr);
}

} // namespace

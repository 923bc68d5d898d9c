// The morph modifier's stand-in: channels through the exported classes and
// the scripts, its own chunks (a damaged one refused), its clone's targets.
#include "ChunkRoundTrip.h"
#include "ObjectSceneFixture.h"
#include "plugins/MaxMorphModifier.h"
#include "plugins/MorpherModifier.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

#include <cmath>

namespace {

// Takes one morph modifier through scripts, the exported wrapper classes, its own chunks and a
// clone. Each step works on what the step before left behind, so the scripts must run first, and
// their variables t and m carry over from one run to the next. Scripts number channels from 1 and
// the C++ calls from 0, so script channel 6 is index 5 in the later checks.
class MorpherTest : public ObjectSceneTest {
protected:
  static ScriptValue Run(const wchar_t* script) { return ScriptEngine::Run(script); }
  static std::wstring Printed(const wchar_t* script) { return Run(script).Repr(); }
};

TEST_F(MorpherTest, ChannelsReadAndWrittenByScriptsAndTheExportedClassesRoundTrip) {
  Run(L"t = box name:\"T\"\n"
      L"m = morpher name:\"M\"\n"
      L"setMorphChannel m 6 #target t\n"
      L"addProgressiveMorphTarget m 6 t\n"
      L"setMorphChannel m 6 #weights #(25.0)\n"
      L"setMorphChannel m 6 #name \"Smile\"");
  EXPECT_EQ(Printed(L"getMorphChannel m 6 #weights"), L"#(25.0)");
  EXPECT_EQ(Printed(L"setMorphChannel m 6 #weights #(1.0, 2.0)"), L"false") << "one progressive target";
  Run(L"setMorphChannel m 7 #target t\n"
      L"addProgressiveMorphTarget m 7 t\n"
      L"addProgressiveMorphTarget m 7 t");
  // The array refused next starts with a valid 5.0, so a setter that stored entries before
  // checking them all would show up as a changed printout.
  const std::wstring weights = Printed(L"getMorphChannel m 7 #weights");
  EXPECT_THROW(Run(L"setMorphChannel m 7 #weights #(5.0, \"x\")"), ScriptError);
  EXPECT_EQ(Printed(L"getMorphChannel m 7 #weights"), weights) << "a refused array changes nothing";
  EXPECT_THROW(Run(L"getMorphChannel m 101 #name"), ScriptError);
  EXPECT_THROW(Run(L"getMorphChannel m 1 #colour"), ScriptError);

  auto* mod = dynamic_cast<MorpherModifier*>(ScriptEngine::Run(L"m").AsHostObject().ref);
  ASSERT_NE(mod, nullptr);
  MaxMorphModifier morph(mod);
  MaxMorphChannel channel = morph.GetMorphChannel(5);
  EXPECT_EQ(channel.GetMorphTarget(), ip->GetINodeByName(L"T"));
  EXPECT_EQ(channel.GetName(true), MSTR(L"Smile"));
  channel.SetProgressiveMorphTension(std::nanf(""));
  channel.SetActive(false);
  EXPECT_EQ(morph.GetMorphChannel(100).GetMorphTarget(), nullptr) << "no channel 100";

  MorpherModifier loaded;
  ASSERT_EQ(LoadChunks(loaded, SaveChunks(*mod)), IO_OK);
  EXPECT_EQ(loaded.GetChannelName(5), MSTR(L"Smile"));
  EXPECT_FALSE(loaded.IsActive(5));
  // NaN compares unequal even to itself, so only isnan can tell that the tension survived.
  EXPECT_TRUE(std::isnan(loaded.GetTension(5)));
  // The neighbour was left alone, which shows that the inactive state is stored for its channel
  // and not for the modifier.
  EXPECT_TRUE(loaded.IsActive(4));

  // A channel index beyond the hundred is a damaged file.
  std::vector<BYTE> name = {100, 0, 0, 0};
  // Each character takes four bytes, low byte first, and four zero bytes end the text. The index
  // 100 before it is one past the last valid index, 99.
  for (wchar_t c : std::wstring(L"X")) name.insert(name.end(), {static_cast<BYTE>(c), 0, 0, 0});
  name.insert(name.end(), {0, 0, 0, 0});
  EXPECT_EQ(LoadChunks(loaded, OneChunk(0x0210, name)), IO_ERROR);

  // A clone morphs to the same nodes.
  DefaultRemapDir remap;
  auto* copy = dynamic_cast<MorpherModifier*>(mod->Clone(remap));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTarget(5), mod->GetTarget(5));
  EXPECT_EQ(copy->GetProgressiveWeight(5, 0), 25.0f);
  copy->MaybeAutoDelete();
}

} // namespace

// The motion trees of the rig stand-in's CATMotion layers: a tree comes and
// goes with its layer through undo and redo, a scene file brings it back as
// edited, and a WeldedLeaves preset unwelds the branches it names (undoably)
// or, read badly, changes nothing.
#include "host/params/ParamFixture.h"
#include "plugins/CATLimbs.h"
#include "plugins/CATMotion.h"
#include "plugins/CATRig.h"
#include "scene/DummyObject.h"

#include <fstream>

namespace {

// Runs a small rig through appending, removing, saving and reloading its layers, and looks at the
// motion tree that comes with each CATMotion layer. The fixture builds the rig before every test.
// Its helpers look the rig and the tree up again on each call, by node name and layer index, so
// they still answer after an undo, a redo or a reload has changed what stands behind them. Edits
// meant to be undone as one step go through Undoable, and the outcome is read back from reference
// slots, sub-layer counts and parameter values.
class CATMotionTrees : public ParamFixture {
protected:
  // Rig > Pelvis (hub, limb "Left").
  void SetUp() override {
    ParamFixture::SetUp();
    CreateCATRig(L"Rig");
    INode* pelvis = CreateCATBone(Rig(), L"Pelvis", true, nullptr);
    CreateCATLimb(dynamic_cast<CATHubControl*>(pelvis->GetTMController()), L"Left", false, true);
  }
  // The scene must hold a node named Rig, because the lookup's result is used unchecked.
  CATParentControl* Rig() { return dynamic_cast<CATParentControl*>(ip->GetINodeByName(L"Rig")->GetTMController()); }
  CATMotionRoot* Motion(int layer = 0) {
    const auto& layers = Rig()->Layers().layers;
    // A layer stores only a value that GetMotion turns into the tree. An index past the last layer
    // answers null; a negative one must not be passed.
    return layer < static_cast<int>(layers.size()) ? Rig()->GetMotion(layers[static_cast<std::size_t>(layer)].motion)
                                                   : nullptr;
  }
  // The path runs from the hub down to an existing branch, since the result of FindBranch is used
  // unchecked.
  static int Welded(CATMotionRoot* motion, std::vector<std::wstring> path) {
    return motion->FindBranch(path)->GetParamBlock(0)->GetInt(CATMotionBranch::kWeldedLeaves);
  }
  // Everything the edit does becomes a single undo step: one Undo after the two Add calls below
  // takes the count from 3 back to 1.
  void Undoable(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"edit");
  }
  std::wstring WriteUtf16(const wchar_t* name, const std::wstring& text) {
    const std::wstring path = File(name);
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    // Low byte first and no byte order mark: 'B' (0x42) is written as 42 00. Only the lower 16
    // bits of a character survive, so the texts must stay below 0x10000.
    for (wchar_t c : text) out << static_cast<char>(c & 0xFF) << static_cast<char>((c >> 8) & 0xFF);
    return path;
  }
};

TEST_F(CATMotionTrees, ATreeComesAndGoesWithItsLayerThroughUndoAndRedo) {
  Undoable([&] { Rig()->AppendLayer(L"Walk", L"CATMotion"); });
  CATMotionRoot* motion = Motion();
  ASSERT_NE(motion, nullptr);
  auto* list = dynamic_cast<CATLayerList*>(Rig()->SubAnim(2));
  EXPECT_EQ(list->Layer(0)->SubAnim(4), motion);
  EXPECT_EQ(motion->SubLayers()->Count(), 1);
  EXPECT_EQ(Welded(motion, {L"Pelvis", L"Limbs", L"Left", L"Swing"}), 1);
  // The handle, unlike a pointer, tells whether a later tree is this very one and not a new one at
  // the same address.
  const AnimHandle tree = H(motion);
  const int refs = Rig()->NumRefs();

  Undoable([&] { Rig()->RemoveLayer(0); });
  EXPECT_TRUE(Rig()->Layers().layers.empty());
  // Removing the layer empties the tree's reference slot but keeps its index, so the last slot can
  // still be read and is null.
  EXPECT_EQ(Rig()->GetReference(refs - 1), nullptr);
  theHold.Undo();
  EXPECT_EQ(Motion(), Animatable::GetAnimByHandle(tree));
  EXPECT_EQ(list->Layer(0)->SubAnim(4), Motion());
  // The first undo brought the removed layer back; this one takes back the append itself.
  theHold.Undo();
  EXPECT_TRUE(Rig()->Layers().layers.empty());
  EXPECT_EQ(Rig()->GetReference(refs - 1), nullptr);
  theHold.Redo();
  EXPECT_EQ(Motion(), Animatable::GetAnimByHandle(tree));

  Undoable([&] {
    Motion()->SubLayers()->Add();
    Motion()->SubLayers()->Add();
  });
  EXPECT_EQ(Motion()->SubLayers()->Count(), 3);
  theHold.Undo();
  EXPECT_EQ(Motion()->SubLayers()->Count(), 1);

  // A layer appended after one was removed takes the emptied slot.
  Rig()->RemoveLayer(0);
  Rig()->AppendLayer(L"Run", L"CATMotion");
  EXPECT_EQ(Rig()->NumRefs(), refs);
  EXPECT_NE(Motion(), nullptr);
}

TEST_F(CATMotionTrees, ASceneFileBringsTheTreeBackAsEdited) {
  Rig()->AppendLayer(L"Walk", L"CATMotion");
  Rig()->AppendLayer(L"Run", L"CATMotion");
  INode* path = ip->CreateObjectNode(new DummyObject());
  path->SetName(L"Path");
  IParamBlock2* block = Motion(1)->GetParamBlock(0);
  block->SetValue(CATMotionRoot::kWalkMode, 0, 2);
  block->SetValue(CATMotionRoot::kPathNode, 0, static_cast<ReferenceTarget*>(path));
  Motion(1)->SubLayers()->Add();
  Motion(1)->FindBranch({L"Pelvis", L"Body", L"Roll"})->GetParamBlock(0)->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
  const std::wstring file = File(L"motion.kvs");
  ip->SaveToFile(file.c_str());
  ip->ResetScene();
  ip->LoadFromFile(file.c_str());

  ASSERT_NE(Motion(1), nullptr);
  // The earlier block belonged to the scene before the reset, so it has to be fetched again.
  block = Motion(1)->GetParamBlock(0);
  EXPECT_EQ(block->GetInt(CATMotionRoot::kWalkMode), 2);
  EXPECT_EQ(block->GetINode(CATMotionRoot::kPathNode), ip->GetINodeByName(L"Path"));
  EXPECT_EQ(Motion(1)->SubLayers()->Count(), 2);
  // Roll was unwelded before saving and Pitch was not, which shows the edit returns to its own
  // branch only.
  EXPECT_EQ(Welded(Motion(1), {L"Pelvis", L"Body", L"Roll"}), 0);
  EXPECT_EQ(Welded(Motion(1), {L"Pelvis", L"Body", L"Pitch"}), 1);
  EXPECT_EQ(Motion(0)->SubLayers()->Count(), 1);
  EXPECT_NE(Motion(0), Motion(1));
}

TEST_F(CATMotionTrees, APresetUnweldsTheBranchesItNamesOrChangesNothing) {
  Rig()->AppendLayer(L"Walk", L"CATMotion");
  CATMotionRoot* motion = Motion();
  // Blanks and line breaks are allowed; a name that leads nowhere is passed
  // over, and so are values of other names.
  const std::wstring good = WriteUtf16(
      L"good", L"Branch \"Pelvis\" {\r\n Branch \"Limbs\" { Branch \"Left\" { Branch \"Lift\" { Value \"WeldedLeaves\" 0 } } }"
               L" Branch \"Body\" { Branch \"Nowhere\" { Value \"WeldedLeaves\" 0 } Branch \"Roll\" { Value \"Phase\" 0 } } } ");
  Undoable([&] { EXPECT_TRUE(motion->LoadWeldedLeavesPreset(good)); });
  EXPECT_EQ(Welded(motion, {L"Pelvis", L"Limbs", L"Left", L"Lift"}), 0);
  EXPECT_EQ(Welded(motion, {L"Pelvis", L"Limbs", L"Left", L"Swing"}), 1);
  EXPECT_EQ(Welded(motion, {L"Pelvis", L"Body", L"Roll"}), 1);
  theHold.Undo();
  EXPECT_EQ(Welded(motion, {L"Pelvis", L"Limbs", L"Left", L"Lift"}), 1);

  // In order: a missing last brace, a value without its number, a name without quotes, and a
  // closing brace with nothing open. The first has already given Roll its 0 when the text ends, so
  // nothing may be applied before the whole text has been read.
  for (const wchar_t* text : {L"Branch \"Pelvis\" { Branch \"Body\" { Branch \"Roll\" { Value \"WeldedLeaves\" 0 } }",
                              L"Branch \"Pelvis\" { Value \"WeldedLeaves\" } ", L"Branch Pelvis { } ", L"} "}) {
    SCOPED_TRACE(testing::Message() << std::string(text, text + wcslen(text)));
    EXPECT_FALSE(motion->LoadWeldedLeavesPreset(WriteUtf16(L"bad", text)));
    EXPECT_EQ(Welded(motion, {L"Pelvis", L"Body", L"Roll"}), 1);
  }
  EXPECT_FALSE(motion->LoadWeldedLeavesPreset(File(L"missing")));
}

} // namespace

// The light record on a referenced standard light: settings edited here are
// written onto the reloaded light while the file's other settings arrive,
// which edits undo takes out of the record, the shadow generator, the
// include/exclude list (an edit copied onto the reloaded light; the file's
// own list never taken for an edit, through reloads, an undo, a save and
// reopen), a duplicate keeping camera and light edits, and the chunks.
#include "plugin/handlers/CameraLightFixture.h"
#include "plugin/support/RecordChunks.h"

#include "helper/CoreInterface.h"
#include "helper/HelperLists.h"
#include "script/ScriptEngine.h"

namespace {

class RefAnimStdLightTest : public CameraLightFixture {
protected:
  // Returns the nodes in list order, so a caller that doesn't care about order has to sort them.
  static std::vector<INode*> Listed(GenLight* light) {
    std::vector<INode*> nodes;
    ExclList* list = light->GetExclList();
    for (int i = 0; i < list->Count(); ++i) nodes.push_back((*list)[i]);
    return nodes;
  }
};

TEST_F(RefAnimStdLightTest, LocalSettingsSurviveAReloadWhileTheFilesOtherSettingsArrive) {
  // These settings belong to the changed source that ChangeSource puts in place later. The light
  // edited below still comes from the first version.
  const std::wstring source = WriteSources([] {
    Light()->SetShadow(TRUE);
    Light()->SetProjector(TRUE);
    Light()->SetUseGlobal(TRUE);
  });
  KelvaronsHelper* helper = Reference(source);
  ASSERT_NE(LightRecord(), nullptr);
  Light()->SetUseLight(FALSE);
  Light()->SetOvershoot(TRUE);
  Light()->SetSpotShape(1);
  Light()->SetType(OMNI_LIGHT);
  Light()->SetDecayType(2);
  Light()->GetParamBlock(0)->SetValue(GenLight::kMultiplier, 0, 3.0f);
  // Six edits give five bits: the multiplier is a parameter block value and has no bit in this
  // mask.
  EXPECT_EQ(LightRecord()->GetOverrideMask(),
            0x1u | 0x100u | 0x200u | RefAnimStdLight::kTypeBit | RefAnimStdLight::kDecayBit);

  ChangeSource();
  // The second pass starts from the light and record the first one left behind, so it shows that
  // an edit survives being written back and is not used up by one reload.
  for (int reload = 1; reload <= 2; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    ASSERT_EQ(helper->Reload(), 1);
    GenLight* light = Light();
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->GetUseLight());
    EXPECT_TRUE(light->GetOvershoot());
    EXPECT_EQ(light->GetSpotShape(), 1);
    EXPECT_EQ(light->Type(), OMNI_LIGHT);
    // The type has a matching class ID, so writing the type onto the reloaded light must change
    // both.
    EXPECT_EQ(light->ClassID(), StandardLightClassID(OMNI_LIGHT));
    EXPECT_EQ(light->GetDecayType(), 2);
    EXPECT_TRUE(light->GetShadow()) << "the file's changes arrive";
    EXPECT_TRUE(light->GetProjector());
    EXPECT_TRUE(light->GetUseGlobal());
    EXPECT_EQ(LightRecord()->GetAnim(), light);
    // Bit 0x4 was not in the mask before the reload. Settings that arrive from the file must not
    // be taken for local edits.
    EXPECT_EQ(LightRecord()->GetOverrideMask() & 0x4u, 0u);
  }
}

TEST_F(RefAnimStdLightTest, UndoTakesTheSwitchTypeAndShadowEditsOutButNotTheDecay) {
  const struct {
    const char* name;
    std::function<void()> edit;
    DWORD bit;
    // Tells whether the record still holds the bit and the Modified flag after an undo. The
    // light's own value goes back in either case.
    bool keptAfterUndo;
  } rows[] = {
      {"light on", [] { Light()->SetUseLight(FALSE); }, 0x1, false},
      {"affects specular", [] { Light()->SetAffectSpecular(FALSE); }, 0x800, false},
      {"global shadows", [] { Light()->SetUseGlobal(TRUE); }, RefAnimStdLight::kGlobalShadowBit, false},
      {"type", [] { Light()->SetType(DIR_LIGHT); }, RefAnimStdLight::kTypeBit, false},
      {"shadow generator", [] { Light()->SetShadowGenerator(new ShadowType(ShadowType::kRayTraceClassID)); },
       RefAnimStdLight::kShadowGeneratorBit, false},
      {"decay", [] { Light()->SetDecayType(1); }, RefAnimStdLight::kDecayBit, true},
  };
  const std::wstring source = WriteSources();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    KelvaronsHelper* helper = Reference(source);
    UndoableEdit(row.edit);
    // An exact comparison, so an edit that also marked a second setting would fail here.
    EXPECT_EQ(LightRecord()->GetOverrideMask(), row.bit);
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(LightRecord()->GetOverrideMask() == row.bit, row.keptAfterUndo);
    EXPECT_EQ(LightRecord()->TestFlag(RefAnim::Modified) != 0, row.keptAfterUndo);
    // The undo gave the light its value back, and the record took it.
    ASSERT_EQ(helper->Reload(), 1);
    // The decay row is the telling one. The edit sets 1, the undo brings the light back to 0, and
    // the bit stays in the mask, so the reload writes the record's value. It must be 0; a record
    // still holding 1 would put the undone edit back.
    EXPECT_EQ(Light()->GetDecayType(), 0);
    // The next row references the same source again and needs a record without bits from this one.
    ResetAll();
  }
}

TEST_F(RefAnimStdLightTest, ALocalShadowGeneratorIsPutIntoTheReloadedLight) {
  KelvaronsHelper* helper = Reference(WriteSources());
  auto* local = new ShadowType(ShadowType::kRayTraceClassID);
  Light()->SetShadowGenerator(local);
  // The record holds its own reference to the generator. The light it was set on is replaced by
  // the reload, so the record is what carries it over to the new light.
  EXPECT_EQ(LightRecord()->GetReference(1), local);
  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(Light()->GetShadowGenerator(), local);
}

TEST_F(RefAnimStdLightTest, AnEditedListIsCopiedOntoTheReloadedLightAndAnUneditedOneNeverCountsAsEdited) {
  const std::wstring source = WriteSources();
  {
    SCOPED_TRACE("edited");
    KelvaronsHelper* helper = Reference(source);
    // The node is added to the list itself, not through a setter of the light, and the bit is
    // checked only after the reload.
    Light()->GetExclList()->AddNode(Node(L"Shed"));
    // An undo of some other edit leaves the list edit to be found.
    UndoableEdit([] { Light()->SetProjector(TRUE); });
    ASSERT_TRUE(theHold.Undo());
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_TRUE(LightRecord()->GetOverrideMask() & RefAnimStdLight::kExclusionBit);
    std::vector<INode*> listed = Listed(Light());
    // Sorting by pointer makes this a comparison of sets. Crate comes from the file and Shed from
    // the local edit, and both are looked up after the reload, so the list must name the nodes now
    // in the scene.
    std::sort(listed.begin(), listed.end());
    std::vector<INode*> expected{Node(L"Crate"), Node(L"Shed")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    ResetAll();
  }
  for (const BOOL persist : {FALSE, TRUE}) {
    SCOPED_TRACE(persist ? "unedited, kept in the scene" : "unedited, not kept in the scene");
    KelvaronsHelper* helper = NewManualHelper(source);
    helper->pblock->SetValue(PB_PERSIST_REF, 0, persist);
    ASSERT_TRUE(LoadReference(helper));
    ASSERT_EQ(helper->Reload(), 1);
    // The second reload starts from the list the first one brought in. If the record still
    // compared against an older list, the difference would look like an edit.
    ASSERT_EQ(helper->Reload(), 1);
    const std::wstring scene = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(scene.c_str());
    ResetAll();
    GetCOREInterface()->LoadFromFile(scene.c_str());
    // ResetAll ended the old scene along with its helper, so the pointer from above can't be used
    // again and the reopened helper is taken from the list.
    ASSERT_EQ(GetHelperList().Count(), 1);
    ASSERT_EQ(GetHelperList()[0]->Reload(), 1);
    ASSERT_NE(LightRecord(), nullptr);
    EXPECT_EQ(LightRecord()->GetOverrideMask(), 0u);
    EXPECT_FALSE(LightRecord()->TestFlag(RefAnim::Modified));
    EXPECT_EQ(Listed(Light()), std::vector<INode*>{Node(L"Crate")});
    ResetAll();
  }
}

TEST_F(RefAnimStdLightTest, ADuplicateKeepsTheCameraAndLightEdits) {
  ASSERT_NE(GetKelvaronsInterface(), nullptr);
  Reference(WriteSources());
  Camera()->SetOrtho(TRUE);
  Light()->SetDecayType(2);
  Light()->SetUseLight(FALSE);
  ScriptEngine::Run(L"Kelvarons.DuplicateKelvarons #(1)");
  ASSERT_EQ(GetHelperList().Count(), 2);
  // The copies are told apart through each helper's own records, and the camera and light are
  // found by the type of their base object. A lookup by node name could not say which helper a
  // node belongs to. Empty records and records without a node are skipped.
  for (KelvaronsHelper* helper : GetHelperList()) {
    int cameras = 0;
    int lights = 0;
    for (RefNode* record : helper->refNodes) {
      INode* node = record ? record->GetNode() : nullptr;
      Object* base = node ? node->GetObjectRef()->FindBaseObject() : nullptr;
      if (auto* camera = dynamic_cast<SimpleCamera*>(base)) {
        ++cameras;
        EXPECT_TRUE(camera->IsOrtho());
      }
      if (auto* light = dynamic_cast<GenLight*>(base)) {
        ++lights;
        EXPECT_EQ(light->GetDecayType(), 2);
        EXPECT_FALSE(light->GetUseLight());
      }
    }
    // Without the counts the test would pass when a helper had no camera or light at all, as the
    // checks inside the loop would never run.
    EXPECT_EQ(cameras, 1);
    EXPECT_EQ(lights, 1);
  }
}

TEST_F(RefAnimStdLightTest, ChunksRoundTripAndADamagedOneFailsTheLoad) {
  Reference(WriteSources());
  Light()->SetOvershoot(TRUE);
  Light()->SetDecayType(1);
  GetCOREInterface7()->GetViewExpByIndex(3)->SetViewSpot(Node(L"Spot"));
  // Collect reads which viewports look through the light, so it has to run before saving. Viewport
  // 3 becomes bit 3, the 0x8 expected below.
  LightRecord()->Collect(nullptr);
  const std::vector<BYTE> bytes = SavedChunks(*LightRecord());

  RefAnimStdLight copy;
  ASSERT_EQ(LoadChunks(copy, bytes), IO_OK);
  EXPECT_EQ(copy.GetOverrideMask(), LightRecord()->GetOverrideMask());
  EXPECT_EQ(copy.GetValueBits(), LightRecord()->GetValueBits());
  // The type was not edited here, so the chunks must carry the value read from the light as well
  // as the edited decay.
  EXPECT_EQ(copy.GetKeptType(), FSPOT_LIGHT);
  EXPECT_EQ(copy.GetKeptDecay(), 1);
  EXPECT_EQ(copy.GetViewportMask(), 0x8);
  EXPECT_EQ(copy.GetFlags(), LightRecord()->GetFlags());

  std::vector<BYTE> cut = bytes;
  // With its last byte missing, the data ends inside the final chunk, and the load must report
  // that instead of accepting a partial record.
  cut.resize(cut.size() - 1);
  RefAnimStdLight damaged;
  EXPECT_NE(LoadChunks(damaged, cut), IO_OK);
}

} // namespace

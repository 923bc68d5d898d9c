// The camera record on a referenced camera: switches edited here are written
// onto the reloaded camera while the file's other switches arrive, the
// type's edit is undone out of the record and the other switches' are not,
// a LookAt target joins the reference once and is let go by name, viewports
// that look through the camera follow it, and the record's chunks.
#include "plugin/handlers/CameraLightFixture.h"
#include "plugin/support/RecordChunks.h"

#include "anim/LookAtControl.h"
#include "scene/ViewExp.h"
#include "win/Interface7.h"

#include <algorithm>

namespace {

class RefAnimCamTest : public CameraLightFixture {};

TEST_F(RefAnimCamTest, LocalSwitchesSurviveAReloadWhileTheFilesOtherSwitchesArrive) {
  const std::wstring source = WriteSources([] { Camera()->SetManualClip(TRUE); });
  KelvaronsHelper* helper = Reference(source);
  ASSERT_NE(CamRecord(), nullptr);
  Camera()->SetOrtho(TRUE);
  Camera()->SetConeState(TRUE);
  SetFov(60.0f);
  EXPECT_EQ(CamRecord()->GetOverrideMask(), RefAnimCam::Ortho | RefAnimCam::ConeDisplay)
      << "the field of view is no switch";
  EXPECT_TRUE(CamRecord()->TestFlag(RefAnim::Modified));

  ChangeSource();
  for (int reload = 1; reload <= 2; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    ASSERT_EQ(helper->Reload(), 1);
    ASSERT_NE(Camera(), nullptr);
    EXPECT_TRUE(Camera()->IsOrtho());
    EXPECT_TRUE(Camera()->GetConeState());
    EXPECT_TRUE(Camera()->GetManualClip()) << "the file's change arrives";
    EXPECT_FALSE(Camera()->GetHorzLineState());
    EXPECT_EQ(CamRecord()->GetAnim(), Camera());
    EXPECT_EQ(CamRecord()->GetValueBits(), RefAnimCam::Ortho | RefAnimCam::ConeDisplay | RefAnimCam::ManualClip);
  }
}

TEST_F(RefAnimCamTest, OnlyTheTypeChangeIsUndoneOutOfTheRecord) {
  const struct {
    const char* name;
    std::function<void()> edit;
    BYTE bit;
    bool keptAfterUndo;
  } rows[] = {
      {"type", [] { Camera()->SetType(SimpleCamera::kTarget); }, RefAnimCam::Targeted, false},
      {"orthographic", [] { Camera()->SetOrtho(TRUE); }, RefAnimCam::Ortho, true},
      {"cone", [] { Camera()->SetConeState(TRUE); }, RefAnimCam::ConeDisplay, true},
      {"horizon", [] { Camera()->SetHorzLineState(TRUE); }, RefAnimCam::HorizonDisplay, true},
      {"ranges", [] { Camera()->SetEnvDisplay(TRUE); }, RefAnimCam::RangeDisplay, true},
      {"clipping", [] { Camera()->SetManualClip(TRUE); }, RefAnimCam::ManualClip, true},
  };
  const std::wstring source = WriteSources();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    KelvaronsHelper* helper = Reference(source);
    UndoableEdit(row.edit);
    EXPECT_EQ(CamRecord()->GetOverrideMask(), row.bit);
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(Camera()->Type(), SimpleCamera::kFree);
    EXPECT_EQ(CamRecord()->GetOverrideMask() == row.bit, row.keptAfterUndo);
    EXPECT_EQ(CamRecord()->TestFlag(RefAnim::Modified) != 0, row.keptAfterUndo);
    // A kept switch keeps the value the user had set: the reload writes it.
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ((CamRecord()->GetValueBits() & row.bit) != 0, row.keptAfterUndo);
    ResetAll();
  }
}

TEST_F(RefAnimCamTest, ALocalLookAtTargetJoinsTheReferenceOnceAndItsRemovalUnlistsItsName) {
  KelvaronsHelper* helper = Reference(WriteSources());
  INode* aim = Box(L"Aim");
  auto* lookAt = new LookAtControl();
  lookAt->SetTarget(aim);
  Node(L"Cam")->SetTMController(lookAt);
  EXPECT_FALSE(CamRecord()->GetTargetName()) << "the record learns the target from the camera's next change";
  const int records = helper->refNodes.Count();

  SetFov(50.0f);
  ASSERT_TRUE(CamRecord()->GetTargetName());
  EXPECT_EQ(*CamRecord()->GetTargetName(), MSTR(L"Aim"));
  EXPECT_NE(FindRefNode(aim), nullptr);
  EXPECT_EQ(helper->refNodes.Count(), records + 1);
  SetFov(55.0f);
  EXPECT_EQ(helper->refNodes.Count(), records + 1) << "the target joins once";

  // The user deletes the target: its name goes on the helper's list of
  // nodes to delete, and the camera's next change takes it off again.
  GetCOREInterface()->DeleteNode(aim);
  const auto listed = [&] {
    return std::any_of(helper->NodesToDelete.begin(), helper->NodesToDelete.end(),
                       [](const MSTR* name) { return name && *name == MSTR(L"Aim"); });
  };
  ASSERT_TRUE(listed());
  SetFov(60.0f);
  EXPECT_FALSE(CamRecord()->GetTargetName());
  EXPECT_FALSE(listed());
}

TEST_F(RefAnimCamTest, ViewportsLookingThroughTheCameraLookThroughTheReloadedOne) {
  KelvaronsHelper* helper = Reference(WriteSources());
  Interface7* ip7 = GetCOREInterface7();
  ip7->GetViewExpByIndex(0)->SetViewCamera(Node(L"Cam"));
  ip7->GetViewExpByIndex(2)->SetViewCamera(Node(L"Cam"));
  ip7->GetViewExpByIndex(3)->SetViewSpot(Node(L"Spot"));

  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(CamRecord()->GetViewportMask(), 0x5);
  EXPECT_TRUE(CamRecord()->TestFlag(RefAnim::Modified));
  for (int i : {0, 2}) EXPECT_EQ(ip7->GetViewExpByIndex(i)->GetViewCamera(), Node(L"Cam")) << "viewport " << i;
  EXPECT_EQ(ip7->GetViewExpByIndex(1)->GetViewCamera(), nullptr);
  EXPECT_EQ(ip7->GetViewExpByIndex(3)->GetViewSpot(), Node(L"Spot"));
  EXPECT_EQ(LightRecord()->GetViewportMask(), 0x8);

  // A viewport the user points elsewhere is dropped at the next collect.
  ip7->GetViewExpByIndex(2)->SetViewCamera(nullptr);
  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(CamRecord()->GetViewportMask(), 0x1);
  EXPECT_EQ(ip7->GetViewExpByIndex(2)->GetViewCamera(), nullptr);
}

TEST_F(RefAnimCamTest, ChunksRoundTripAndADamagedOneFailsTheLoad) {
  Reference(WriteSources());
  Camera()->SetOrtho(TRUE);
  GetCOREInterface7()->GetViewExpByIndex(1)->SetViewCamera(Node(L"Cam"));
  CamRecord()->Collect(nullptr);
  const std::vector<BYTE> bytes = SavedChunks(*CamRecord());

  RefAnimCam copy;
  ASSERT_EQ(LoadChunks(copy, bytes), IO_OK);
  EXPECT_EQ(copy.GetOverrideMask(), RefAnimCam::Ortho);
  EXPECT_EQ(copy.GetValueBits(), RefAnimCam::Ortho);
  EXPECT_EQ(copy.GetViewportMask(), 0x2);
  EXPECT_EQ(copy.GetFlags(), CamRecord()->GetFlags());

  std::vector<BYTE> cut = bytes;
  cut.resize(cut.size() - 1);
  RefAnimCam damaged;
  EXPECT_NE(LoadChunks(damaged, cut), IO_OK);
}

} // namespace

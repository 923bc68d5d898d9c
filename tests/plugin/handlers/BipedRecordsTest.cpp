// The biped records end to end: a rig in a real source file is referenced,
// edited locally, reloaded onto the same and a changed source, saved and
// reopened; every local edit must come back through the kept exchange-file
// bytes and poses. Also the temporary-save guard, the figure-mode refusal, a
// keyless part's own detection and the failure paths.
#include "plugin/helper/LoadFixture.h"
#include "plugin/support/RecordChunks.h"

#include "anim/KeyCount.h"
#include "anim/RotationMath.h"
#include "fault/FaultInjection.h"
#include "handlers/rigs/BipedNodes.h"
#include "handlers/rigs/RefAnimBip.h"
#include "handlers/rigs/RefAnimBipCtrl.h"
#include "helper/UnloadReference.h"
#include "plugins/BipedRig.h"
#include "scene/RedrawViews.h"
#include "util/PathUtils.h"
#include "util/SessionFlags.h"
#include "win/HostDirectories.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

using Edit = std::function<void()>;

constexpr const MCHAR* kBody = L"Bip001";
constexpr const MCHAR* kHand = L"Bip001 L Hand";
constexpr const MCHAR* kProp = L"Bip001 Prop1";
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
IBipMaster* Rig() { return GetNodeBipMaster(Node(kBody)); }
BipedRig* RigObject() { return dynamic_cast<BipedRig*>(Rig()); }
Quat TurnZ(float degrees) { return Quat::FromAngleAxis(degrees * kDegree, Point3::ZAxis); }

Point3 WorldPos(const MCHAR* name) { return Rig()->GetBipedPos(0, Node(name)); }
Quat WorldRot(const MCHAR* name) { return Rig()->GetBipedRot(0, Node(name), FALSE); }

void ExpectNear(const Point3& a, const Point3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}
void ExpectSameRotation(const Quat& a, const Quat& b) { EXPECT_GT(std::fabs(DotProd(a, b)), 0.9999f); }

template <class Kind>
Kind* RecordOf(const MCHAR* name) {
  INode* node = Node(name);
  if (!node) return nullptr;
  Tab<RefAnim*> records;
  FindRefAnimsOf(node->GetTMController(), records);
  for (int i = 0; i < records.Count(); ++i)
    if (auto* record = dynamic_cast<Kind*>(records[i])) return record;
  return nullptr;
}

std::vector<int> TrackKeys() {
  Animatable* body = Node(kBody)->GetTMController();
  return {GetKeyCount(body->SubAnim(0)), GetKeyCount(body->SubAnim(1)), GetKeyCount(body->SubAnim(2))};
}

bool WorkFileExists(const MCHAR* name) {
  return std::filesystem::exists(ToNativePath(std::wstring(GetHostDirectory(APP_TEMP_DIR)) + L"/" + name));
}

class BipedRecords : public InitializedLoadFixture {
protected:
  // A rig with one prop, three layers and a mixer holding the clip "Idle",
  // with edit applied, saved to file; the scene is empty afterwards.
  std::wstring SaveRigSource(const char* file, const Edit& edit = nullptr) {
    BipedRig::Build(kBody, 1, true, 3);
    RigObject()->AddClip(L"Idle");
    if (edit) edit();
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  static KelvaronsHelper* Helper() {
    INode* node = Node(L"House_Ref");
    return node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
  }
  static void Redraw() { RedrawViews(0); }
};

struct RoundTripRow {
  const char* name;
  Edit local;
  Edit check;
};

TEST_F(BipedRecords, LocalEditsComeBackAfterReloadsAndAReopen) {
  const RoundTripRow rows[] = {
      {"keyed body and limb",
       [] {
         Rig()->SetBipedPos(Point3(5.0f, 0.0f, 45.0f), 0, Node(kBody), TRUE);
         Rig()->SetBipedRot(TurnZ(30.0f), 0, Node(kHand), TRUE);
       },
       [] {
         ExpectNear(WorldPos(kBody), Point3(5.0f, 0.0f, 45.0f));
         ExpectSameRotation(WorldRot(kHand), TurnZ(30.0f));
         EXPECT_EQ(TrackKeys(), (std::vector<int>{1, 1, 0}));
         EXPECT_EQ(GetKeyCount(Node(kHand)->GetTMController()), 1);
       }},
      {"keyless root moved and turned",
       [] {
         Rig()->SetBipedPos(Point3(3.0f, 4.0f, 50.0f), 0, Node(kBody), FALSE);
         Rig()->SetBipedRot(TurnZ(45.0f), 0, Node(kBody), FALSE);
       },
       [] {
         ExpectNear(WorldPos(kBody), Point3(3.0f, 4.0f, 50.0f));
         ExpectSameRotation(WorldRot(kBody), TurnZ(45.0f));
         EXPECT_EQ(TrackKeys(), (std::vector<int>{0, 0, 0}));
         EXPECT_TRUE(RecordOf<RefAnimBip>(kBody)->TestFlag(RefAnim::Toggled));
       }},
      {"keys on the turning track only",
       [] {
         Rig()->SetBipedRot(TurnZ(30.0f), 0, Node(kBody), TRUE);
         Rig()->SetBipedPos(Point3(1.0f, 2.0f, 41.0f), 0, Node(kBody), FALSE);
       },
       [] {
         ExpectSameRotation(WorldRot(kBody), TurnZ(30.0f));
         ExpectNear(WorldPos(kBody), Point3(1.0f, 2.0f, 41.0f));
         EXPECT_EQ(TrackKeys(), (std::vector<int>{0, 0, 1}));
       }},
      {"a mixer edit in mixer mode, the mode left",
       [] {
         Rig()->BeginModes(BMODE_MIXER);
         RigObject()->AddClip(L"Walk");
         Rig()->EndModes(BMODE_MIXER);
       },
       [] {
         EXPECT_EQ(RigObject()->Clips(), (std::vector<std::wstring>{L"Idle", L"Walk"}));
         EXPECT_EQ(Rig()->GetActiveModes(), 0);
       }},
      {"mixer mode on at capture, off after the reload",
       [] {
         Rig()->BeginModes(BMODE_MIXER);
         RigObject()->AddClip(L"Run");
       },
       [] {
         EXPECT_EQ(RigObject()->Clips(), (std::vector<std::wstring>{L"Idle", L"Run"}));
         EXPECT_EQ(Rig()->GetActiveModes(), BMODE_MIXER);
       }},
      {"the layer and both settings",
       [] {
         Rig()->SetCurrentLayerNumber(3);
         Rig()->SetInPlaceMode(TRUE);
         Rig()->SetShowTrajectories(TRUE);
       },
       [] {
         EXPECT_EQ(Rig()->GetCurrentLayer(), 2);
         EXPECT_TRUE(Rig()->GetInPlaceMode());
         EXPECT_TRUE(Rig()->GetShowTrajectories());
       }},
      {"a keyless hand turned",
       [] { Rig()->SetBipedRot(Quat::FromAngleAxis(45.0f * kDegree, Point3::XAxis), 0, Node(kHand), FALSE); },
       [] {
         ExpectSameRotation(WorldRot(kHand), Quat::FromAngleAxis(45.0f * kDegree, Point3::XAxis));
         EXPECT_EQ(GetKeyCount(Node(kHand)->GetTMController()), 0);
       }},
      {"a prop moved; a hand's move is no pose to keep",
       [] {
         Rig()->SetBipedPos(Point3(30.0f, 20.0f, 5.0f), 0, Node(kProp), FALSE);
         Rig()->SetBipedPos(Point3(60.0f, 0.0f, 55.0f), 0, Node(kHand), FALSE);
       },
       [] {
         ExpectNear(WorldPos(kProp), Point3(30.0f, 20.0f, 5.0f));
         ExpectNear(WorldPos(kHand), Point3(30.0f, 0.0f, 55.0f));
       }},
  };
  for (const RoundTripRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    const std::wstring changed = SaveRigSource("changed.kvs", [] {
      Rig()->SetBipedPos(Point3(0.0f, 10.0f, 60.0f), 0, Node(kBody), FALSE);
      Box(L"Crate");
    });
    const std::wstring source = SaveRigSource("source.kvs");
    ASSERT_TRUE(LoadReference(NewHelper(source)));
    row.local();

    EXPECT_EQ(Helper()->Reload(), 1);
    Redraw();
    row.check();

    const std::wstring scene = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(scene.c_str());
    ResetAll();
    GetCOREInterface()->LoadFromFile(scene.c_str());
    ASSERT_NE(Helper(), nullptr);
    ASSERT_NE(Rig(), nullptr) << "the reference reloads on open";
    Redraw();
    row.check();

    std::filesystem::copy_file(changed, source, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Helper()->Reload(), 1);
    Redraw();
    EXPECT_NE(Node(L"Crate"), nullptr);
    row.check();
  }
}

// A save of anything but a scene file into the system's temporary folder is
// the host's own short-lived copy: Collect leaves the rig alone until a save
// to another file.
TEST_F(BipedRecords, ATemporarySaveCollectsNothing) {
  struct Case {
    const char* what;
    std::wstring saving;
    bool collects;
  };
  const std::wstring temp = GetSystemTempFolder().str();
  const Case cases[] = {
      {"a temporary file", temp + L"autoback.tmp", false},
      {"an extension of another case", temp + L"scene.MAX", false},
      {"a scene file there", temp + L"scene.max", true},
      {"a temporary file elsewhere", PathOf("autoback.tmp"), true},
  };
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  Rig()->SetBipedPos(Point3(5.0f, 0.0f, 45.0f), 0, Node(kBody), TRUE);
  RefAnimBip* record = RecordOf<RefAnimBip>(kBody);
  ASSERT_TRUE(record->TestFlag(RefAnim::Modified));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ToNativePath(std::wstring(GetHostDirectory(APP_TEMP_DIR)) + L"/KelvaronsBipData.bip"));
    SetSavingFileName(c.saving.c_str());
    record->Collect(nullptr);
    EXPECT_EQ(WorkFileExists(L"KelvaronsBipData.bip"), c.collects);
    EXPECT_EQ(record->GetBipDataSize() > 0, c.collects);
  }
  SetSavingFileName(L"");
}

// Figure mode on a referenced rig is left at once and again after the next
// redraw, with one box per change message; the guard itself marks nothing.
TEST_F(BipedRecords, FigureModeIsRefused) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  RefAnimBip* record = RecordOf<RefAnimBip>(kBody);
  ASSERT_FALSE(record->TestFlag(RefAnim::Modified));
  UIService::Get().SetQuietMode(false);
  const auto boxes = [] {
    int n = 0;
    for (const UIRecord& r : UIService::Get().Records())
      n += r.kind == UIRecord::Kind::MessageBox && r.text == L"External Reference Biped cannot be edited in figure mode." &&
           r.caption == L"Biped Message";
    return n;
  };
  Rig()->BeginModes(BMODE_FIGURE);
  EXPECT_EQ(Rig()->GetActiveModes() & BMODE_FIGURE, 0);
  EXPECT_EQ(boxes(), 1);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  // The rig takes figure mode again before the view is drawn; the redraw
  // leaves it.
  DisableRefMsgs();
  Rig()->BeginModes(BMODE_FIGURE);
  EnableRefMsgs();
  ASSERT_NE(Rig()->GetActiveModes() & BMODE_FIGURE, 0);
  RedrawViews(0);
  EXPECT_EQ(Rig()->GetActiveModes() & BMODE_FIGURE, 0);
  Rig()->BeginModes(BMODE_FIGURE);
  EXPECT_EQ(boxes(), 2);
  UIService::Get().SetQuietMode(true);
  Rig()->BeginModes(BMODE_FIGURE);
  EXPECT_EQ(boxes(), 2) << "no box in quiet mode";
  EXPECT_EQ(Rig()->GetActiveModes() & BMODE_FIGURE, 0);
}

// What a keyless part's record counts as an edit, and what a keyed part's
// does not.
TEST_F(BipedRecords, APartRecordFollowsItsPartOnlyWhileKeyless) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  RefAnimBipCtrl* hand = RecordOf<RefAnimBipCtrl>(kHand);
  ASSERT_NE(hand, nullptr);
  const Quat start = WorldRot(kHand);

  // A turn the hemisphere fix and 0.01 cover is none; a position change of
  // any size is one.
  Rig()->SetBipedRot(Quat(-start.x, -start.y, -start.z, -start.w), 0, Node(kHand), FALSE);
  hand->SetFlag(RefAnim::Modified, FALSE, FALSE);
  hand->Collect(nullptr);
  EXPECT_FALSE(hand->TestFlag(RefAnim::Modified));
  Rig()->SetBipedRot(TurnZ(0.5f), 0, Node(kHand), FALSE);
  hand->SetFlag(RefAnim::Modified, FALSE, FALSE);
  hand->Collect(nullptr);
  EXPECT_FALSE(hand->TestFlag(RefAnim::Modified));
  const Point3 at = WorldPos(kHand);
  Rig()->SetBipedPos(at + Point3(0.0f, 0.0f, 1e-3f), 0, Node(kHand), FALSE);
  hand->SetFlag(RefAnim::Modified, FALSE, FALSE);
  hand->Collect(nullptr);
  EXPECT_TRUE(hand->TestFlag(RefAnim::Modified));

  // Keyed: Collect sees nothing, and a change message clears Modified.
  Rig()->SetBipedRot(TurnZ(20.0f), 0, Node(kHand), TRUE);
  EXPECT_FALSE(hand->TestFlag(RefAnim::Modified));
  Rig()->SetBipedRot(TurnZ(60.0f), 0, Node(kHand), FALSE);
  hand->Collect(nullptr);
  EXPECT_FALSE(hand->TestFlag(RefAnim::Modified));
  EXPECT_EQ(hand->GetReference(1), RecordOf<RefAnimBip>(kBody)) << "linked at the load";
}

// A rig whose body has no record: the part records drop their link in the
// pass at the end of a load.
TEST_F(BipedRecords, WithoutABodyRecordThePartsDropTheirLink) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  RefAnimBipCtrl* hand = RecordOf<RefAnimBipCtrl>(kHand);
  RefAnimBip* body = RecordOf<RefAnimBip>(kBody);
  ASSERT_EQ(hand->GetReference(1), body);
  body->DeleteReference(0);
  hand->PostOverride();
  EXPECT_EQ(hand->GetReference(1), nullptr);
}

// A record loaded from a file without its position takes the scene's at its
// first SetAnim while Modified, and keeps its rotation.
TEST_F(BipedRecords, APartRecordLoadedWithoutItsPositionTakesTheScenes) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  RefAnimBipCtrl* prop = RecordOf<RefAnimBipCtrl>(kProp);
  ASSERT_TRUE(prop->IsProp());
  std::vector<BYTE> bytes = SavedChunks(*prop);
  // Cut the last chunk (0x2B, 6 header bytes and 12 of position).
  ASSERT_EQ(bytes[bytes.size() - 18], RefAnimBipCtrl::kPositionChunk);
  bytes.resize(bytes.size() - 18);
  const Quat kept = prop->GetLocalRotation();
  ASSERT_EQ(LoadChunks(*prop, bytes), IO_OK);
  prop->SetFlag(RefAnim::Modified, TRUE, FALSE);
  Rig()->SetBipedRot(TurnZ(10.0f), 0, Node(kProp), FALSE);
  Rig()->SetBipedPos(Point3(9.0f, 9.0f, 9.0f), 0, Node(kProp), FALSE);
  prop->SetAnim(Node(kProp)->GetTMController());
  ExpectNear(prop->GetLocalPosition(), RigObject()->LocalTM(RigObject()->FindPart(BIP_PROP1, 0), 0).GetTrans());
  ExpectSameRotation(prop->GetLocalRotation(), kept);
}

// The kept sizes must match their data chunks: a file that says otherwise
// fails the load with no buffer kept.
TEST_F(BipedRecords, SizesThatDoNotMatchTheirDataFailTheLoad) {
  struct Case {
    const char* what;
    USHORT sizeChunk;
    std::vector<int> sizeValues;
    USHORT dataChunk;
    int dataBytes;
  };
  const Case cases[] = {
      {"animation larger than its data", RefAnimBip::kBipDataSizeChunk, {1 << 30}, RefAnimBip::kBipDataChunk, 4},
      {"animation size negative", RefAnimBip::kBipDataSizeChunk, {-4}, RefAnimBip::kBipDataChunk, 4},
      {"mixer smaller than its data", RefAnimBip::kMixerStateChunk, {1, 0, 2}, RefAnimBip::kMixerDataChunk, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChunkWriter writer;
    writer.BeginChunk(c.sizeChunk);
    for (int v : c.sizeValues) writer.Write(&v, sizeof v);
    writer.EndChunk();
    writer.BeginChunk(c.dataChunk);
    const std::vector<BYTE> data(static_cast<std::size_t>(c.dataBytes), 7);
    writer.Write(data.data(), data.size());
    writer.EndChunk();
    RefAnimBip record;
    EXPECT_NE(LoadChunks(record, writer.Bytes()), IO_OK);
    EXPECT_EQ(record.GetBipDataSize(), 0);
    EXPECT_EQ(record.GetMixerDataSize(), 0);
  }
  // The kept bytes of a real capture go through a save and load whole.
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  Rig()->SetBipedPos(Point3(5.0f, 0.0f, 45.0f), 0, Node(kBody), TRUE);
  RefAnimBip* kept = RecordOf<RefAnimBip>(kBody);
  kept->Collect(nullptr);
  ASSERT_GT(kept->GetBipDataSize(), 0);
  ASSERT_GT(kept->GetMixerDataSize(), 0);
  RefAnimBip loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*kept)), IO_OK);
  EXPECT_EQ(SavedChunks(loaded), SavedChunks(*kept));
}

// The mixer file cannot be read back at the capture: the record keeps no
// mixer bytes, says so, and the reload's load of the empty file fails, so
// the fresh mixer keeps its clips.
TEST_F(BipedRecords, AFailedMixerReadLeavesTheFreshMixerAlone) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  Rig()->BeginModes(BMODE_MIXER);
  RigObject()->AddClip(L"Walk");
  Rig()->EndModes(BMODE_MIXER);
  // The animation file's read is the first, the mixer file's the second.
  FaultInjection::Arm(FaultInjection::Site::FileRead, 2, FaultInjection::Kind::CallFails);
  EXPECT_EQ(Helper()->Reload(), 1);
  EXPECT_TRUE(FaultInjection::Fired());
  FaultInjection::Disarm();
  EXPECT_NE(the_listener->Text().find(L"\nError Collecting Refed Biped Mixer Data - Copying buffer."),
            std::wstring::npos);
  EXPECT_EQ(RecordOf<RefAnimBip>(kBody)->GetMixerDataSize(), 0);
  EXPECT_EQ(RigObject()->Clips(), (std::vector<std::wstring>{L"Idle"}));
  EXPECT_NE(the_listener->Text().find(L"\nError Overriding Refed Biped."), std::wstring::npos);
}

// A scene file whose kept animation bytes were damaged on disk: the rig
// refuses them at the reload on open, the record says so, and the fresh rig
// stays as the source has it.
TEST_F(BipedRecords, DamagedKeptAnimationIsReportedAndTheRigStaysAsMerged) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  const Point3 merged = WorldPos(kBody);
  Rig()->SetBipedPos(Point3(5.0f, 0.0f, 45.0f), 0, Node(kBody), TRUE);
  Rig()->SetBipedRot(TurnZ(30.0f), 0, Node(kBody), TRUE);
  const std::wstring scene = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(scene.c_str());
  ResetAll();

  std::string bytes;
  {
    std::ifstream in(ToNativePath(scene), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t magic = bytes.find("KVBIPANI");
  ASSERT_NE(magic, std::string::npos) << "the kept animation is in the scene file";
  bytes[magic] = 'X';
  std::ofstream(ToNativePath(scene), std::ios::binary | std::ios::trunc) << bytes;

  GetCOREInterface()->LoadFromFile(scene.c_str());
  ASSERT_NE(Rig(), nullptr);
  EXPECT_NE(the_listener->Text().find(L"\nError Overriding Refed Biped."), std::wstring::npos);
  ExpectNear(WorldPos(kBody), merged);
  EXPECT_EQ(TrackKeys(), (std::vector<int>{0, 0, 0}));
}

// Unloads and reloads before the redraw that hands the layer back: the
// waiting callbacks find their controllers gone and do nothing, and the
// layer still comes back at the last reload's redraw.
TEST_F(BipedRecords, ReloadsBeforeTheRedrawKeepTheLayer) {
  const std::wstring source = SaveRigSource("source.kvs");
  ASSERT_TRUE(LoadReference(NewHelper(source)));
  Rig()->SetCurrentLayerNumber(2);
  Rig()->BeginModes(BMODE_FIGURE);
  EXPECT_EQ(Helper()->Reload(), 1);
  EXPECT_EQ(Rig()->GetCurrentLayer(), 0) << "the animation load goes back to the base layer";
  EXPECT_EQ(Helper()->Reload(), 1);
  UnloadReference(Helper());
  ASSERT_EQ(Rig(), nullptr);
  RedrawViews(0);
  ASSERT_TRUE(LoadReference(Helper()));
  RedrawViews(0);
  EXPECT_EQ(Rig()->GetCurrentLayer(), 1);
}

} // namespace

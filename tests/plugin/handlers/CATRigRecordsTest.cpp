// The character rig records on a referenced rig of real scene files: each
// rig setting edited here is learnt and written back after a reload, a
// moved bone comes back, and the guard refuses a changed bone structure.
#include "plugin/helper/LoadFixture.h"

#include "anim/AnimateMode.h"
#include "entry/Resources.h"
#include "handlers/rigs/ExchangeFile.h"
#include "handlers/rigs/RefAnimCAT.h"
#include "handlers/rigs/RefAnimCATCtrl.h"
#include "handlers/rigs/WeldedLeavesPreset.h"
#include "io/ChunkWriter.h"
#include "plugin/support/RecordChunks.h"
#include "plugins/CATLimbs.h"
#include "plugins/CATRig.h"
#include "records/RefHolder.h"
#include "scene/ISceneEventManager.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

class CATRigRecords : public InitializedLoadFixture {
protected:
  // Rig > Pelvis (hub, one limb "Left", an arm) > Spine, with one layer
  // "Base", saved as the source; the scene is empty afterwards.
  std::wstring SaveRigSource() {
    INode* rig = CreateCATRig(L"Rig");
    CATLayerStack layers;
    layers.layers.push_back(Layer(L"Base", L"Absolute"));
    Rig(rig)->PutLayers(layers);
    INode* pelvis = CreateCATBone(Rig(rig), L"Pelvis", true, nullptr);
    CreateCATBone(Rig(rig), L"Spine", false, pelvis);
    CreateCATLimb(Hub(pelvis), L"Left", true, false);
    const std::wstring path = PathOf("rig.kvs");
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  // Rig > Pelvis (hub, limb "Left") with one CATMotion layer "Walk".
  std::wstring SaveMotionRigSource() {
    INode* rig = CreateCATRig(L"Rig");
    INode* pelvis = CreateCATBone(Rig(rig), L"Pelvis", true, nullptr);
    CreateCATLimb(Hub(pelvis), L"Left", false, false);
    Rig(rig)->AppendLayer(L"Walk", L"CATMotion");
    const std::wstring path = PathOf("motion.kvs");
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  // Rig > Pelvis (hub, limbs "Left" and "Right" with footprints) with two
  // layers; Left's IK target, made in the source, brings two footprints.
  std::wstring SaveFootprintRigSource() {
    INode* rig = CreateCATRig(L"Rig");
    CATLayerStack layers;
    layers.layers.push_back(Layer(L"Base", L"Absolute"));
    layers.layers.push_back(Layer(L"Pose", L"Relative Local"));
    Rig(rig)->PutLayers(layers);
    INode* pelvis = CreateCATBone(Rig(rig), L"Pelvis", true, nullptr);
    CreateCATLimb(Hub(pelvis), L"Left", false, true)->MakeSlotNode(CATLimbControl::kIKTargetSlot);
    CreateCATLimb(Hub(pelvis), L"Right", false, true);
    const std::wstring path = PathOf("footprints.kvs");
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  static CATLayerData Layer(const wchar_t* name, const wchar_t* method) {
    CATLayerData layer;
    layer.name = name;
    layer.method = method;
    layer.colour = Color(0.5f, 0.25f, 0.125f);
    return layer;
  }
  static CATHubControl* Hub(INode* node = Node(L"Pelvis")) {
    return node ? dynamic_cast<CATHubControl*>(node->GetTMController()) : nullptr;
  }
  static CATLimbControl* Limb() {
    IParamBlock2* block = Hub() ? Hub()->GetParamBlock(0) : nullptr;
    return block ? dynamic_cast<CATLimbControl*>(block->GetReferenceTarget(CATHubControl::kLimbs)) : nullptr;
  }
  static CATParentControl* Rig(INode* node = Node(L"Rig")) {
    return node ? dynamic_cast<CATParentControl*>(node->GetTMController()) : nullptr;
  }
  static RefAnimCAT* RigRecord() {
    RefNode* owner = FindRefNode(Node(L"Rig"));
    if (!owner) return nullptr;
    for (RefAnim* r : owner->GetRefAnims())
      if (auto* cat = dynamic_cast<RefAnimCAT*>(r)) return cat;
    return nullptr;
  }
  static RefAnimCATCtrl* BoneRecord(const MCHAR* name) {
    RefNode* owner = FindRefNode(Node(name));
    if (!owner) return nullptr;
    for (RefAnim* r : owner->GetRefAnims())
      if (auto* bone = dynamic_cast<RefAnimCATCtrl*>(r)) return bone;
    return nullptr;
  }
  KelvaronsHelper* LoadRig() {
    KelvaronsHelper* helper = NewManualHelper(SaveRigSource());
    EXPECT_TRUE(LoadReference(helper));
    return helper;
  }
  // An edit as a user makes it: one undo step, node events delivered after.
  static void UserEdit(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"edit");
    DeliverSceneEvents();
  }
  static int Warnings() {
    int n = 0;
    for (const UIRecord& r : UIService::Get().Records())
      if (r.text == L"The bone structure of a referenced CAT rig can't be modified.") ++n;
    return n;
  }
};

struct SettingRow {
  const char* what;
  std::function<void(CATParentControl*)> edit;
  USHORT bit;
  std::function<bool(CATParentControl*)> kept;
};

TEST_F(CATRigRecords, EachSettingEditedHereIsLearntAndWrittenBackAfterAReload) {
  auto with = [](std::function<void(CATSettings&)> change) {
    return [change](CATParentControl* rig) {
      CATSettings s = rig->Settings();
      change(s);
      rig->SetSettings(s);
    };
  };
  const SettingRow rows[] = {
      {"units", with([](CATSettings& s) { s.units = 2.5f; }), RefAnimCAT::CATUnitsBit,
       [](CATParentControl* rig) { return rig->Settings().units == 2.5f; }},
      {"length axis", with([](CATSettings& s) { s.lengthAxis = L"Y"; }), RefAnimCAT::LengthAxisBit,
       // Any axis other than X is written back as Z.
       [](CATParentControl* rig) { return rig->Settings().lengthAxis == L"Z"; }},
      {"rig mode", with([](CATSettings& s) { s.mode = 2; }), RefAnimCAT::CATModeBit,
       [](CATParentControl* rig) { return rig->Settings().mode == 2; }},
      {"colouring mode", with([](CATSettings& s) { s.colourMode = 3; }), RefAnimCAT::ColoringModeBit,
       [](CATParentControl* rig) { return rig->Settings().colourMode == 3; }},
      {"track display", with([](CATSettings& s) { s.trackDisplay = 1; }), RefAnimCAT::TrackDisplayBit,
       [](CATParentControl* rig) { return rig->Settings().trackDisplay == 1; }},
      {"rig node", [](CATParentControl* rig) { rig->AddRigNode(); }, RefAnimCAT::RigNodeBit,
       [](CATParentControl* rig) { return rig->GetRigNode() != nullptr; }},
  };
  for (const SettingRow& row : rows) {
    SCOPED_TRACE(row.what);
    KelvaronsHelper* helper = LoadRig();
    RefAnimCAT* record = RigRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOverriddenParams(), 0);
    UserEdit([&] { row.edit(Rig()); });
    // Some settings are only compared when the record collects.
    record->Collect(nullptr);
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(record->GetOverriddenParams(), row.bit);

    EXPECT_EQ(helper->Reload(), 1);
    record = RigRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(row.kept(Rig())) << "after the reload";
    EXPECT_EQ(record->GetOverriddenParams(), row.bit);
    ResetAll();
  }
}

struct LayerRow {
  const char* what;
  std::function<void(CATLayerStack&)> edit;
};

// Each edit of the layer stack made here marks the layers (and the rig mode
// they go back with); a reload rebuilds the fresh rig's stack as edited,
// and a second reload changes nothing.
TEST_F(CATRigRecords, EachLayerEditComesBackAfterAReload) {
  auto base = [](CATLayerStack& s) -> CATLayerData& { return s.layers.at(0); };
  const LayerRow rows[] = {
      {"add", [](CATLayerStack& s) { s.layers.push_back(Layer(L"Extra", L"Relative Local")); }},
      {"remove the only layer", [](CATLayerStack& s) { s.layers.clear(); }},
      {"rename", [&](CATLayerStack& s) { base(s).name = L"Renamed"; }},
      {"colour by the least amount",
       [&](CATLayerStack& s) { base(s).colour.g = std::nextafter(base(s).colour.g, 1.0f); }},
      {"method", [&](CATLayerStack& s) { base(s).method = L"Relative World"; }},
      {"flags",
       [&](CATLayerStack& s) {
         base(s).enabled = 0;
         base(s).removeDisp = 1;
         base(s).transformNodeOn = 1;
       }},
      {"root indices",
       [](CATLayerStack& s) {
         s.activeLayer = 3;
         s.soloLayer = 2;
       }},
  };
  for (const LayerRow& row : rows) {
    SCOPED_TRACE(row.what);
    KelvaronsHelper* helper = LoadRig();
    RefAnimCAT* record = RigRecord();
    ASSERT_NE(record, nullptr);
    CATLayerStack edited = Rig()->Layers();
    row.edit(edited);
    // The rig's message tells the record; no collect is needed.
    UserEdit([&] { Rig()->SetLayers(edited); });
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(record->GetOverriddenParams(), RefAnimCAT::LayersBit | RefAnimCAT::CATModeBit);
    EXPECT_EQ(record->GetLayers().size(), edited.layers.size());

    for (int reload = 0; reload < 2; ++reload) {
      EXPECT_EQ(helper->Reload(), 1);
      EXPECT_TRUE(Rig()->Layers() == edited) << "reload " << reload;
    }
    ASSERT_NE(RigRecord(), nullptr);
    EXPECT_EQ(RigRecord()->GetOverriddenParams(), RefAnimCAT::LayersBit | RefAnimCAT::CATModeBit);
    ResetAll();
  }
}

struct MotionRow {
  const char* what;
  std::function<void()> edit;
  std::function<bool()> kept;
};

// Each edit of a motion layer made here marks the layers; a reload appends
// the layer again onto the fresh rig and writes the edit back (unwelded
// branches through the preset file), and a second reload changes nothing.
TEST_F(CATRigRecords, EachMotionLayerEditComesBackAfterAReload) {
  auto motion = [] { return Rig()->GetMotion(Rig()->Layers().layers.at(0).motion); };
  auto branch = [motion](const wchar_t* a, const wchar_t* b, const wchar_t* c, const wchar_t* d = nullptr) {
    std::vector<std::wstring> names{a, b, c};
    if (d) names.emplace_back(d);
    CATMotionNode* found = motion() ? motion()->FindBranch(names) : nullptr;
    return found ? found->GetParamBlock(0) : nullptr;
  };
  auto weld = [branch](const wchar_t* b, const wchar_t* c, const wchar_t* d) {
    return branch(L"Pelvis", b, c, d)->GetInt(CATMotionBranch::kWeldedLeaves);
  };
  const MotionRow rows[] = {
      {"step masks",
       [] {
         CATLayerData layer = Rig()->Layers().layers.at(0);
         layer.stepMasks = 1;
         dynamic_cast<CATLayerList*>(Rig()->SubAnim(2))->Layer(0)->Edit(layer);
       },
       [] { return Rig()->Layers().layers.at(0).stepMasks == 1; }},
      // Two calls of the add, and no more, bring a reloaded layer to three.
      {"two more sub-layers",
       [motion] {
         motion()->SubLayers()->Add();
         motion()->SubLayers()->Add();
       },
       [motion] { return motion()->SubLayers()->Count() == 3; }},
      {"walk mode", [motion] { motion()->GetParamBlock(0)->SetValue(CATMotionRoot::kWalkMode, 0, 2); },
       [motion] { return motion()->GetParamBlock(0)->GetInt(CATMotionRoot::kWalkMode) == 2; }},
      {"path node",
       [motion] {
         motion()->GetParamBlock(0)->SetValue(CATMotionRoot::kPathNode, 0,
                                              static_cast<ReferenceTarget*>(Box(L"Path")));
       },
       [motion] { return motion()->GetParamBlock(0)->GetINode(CATMotionRoot::kPathNode) == Node(L"Path"); }},
      {"a branch and a group's branch unwelded",
       [branch] {
         branch(L"Pelvis", L"Body", L"Pitch")->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
         branch(L"Pelvis", L"Limbs", L"Left", L"Swing")->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
       },
       [weld] {
         return weld(L"Body", L"Pitch", nullptr) == 0 && weld(L"Limbs", L"Left", L"Swing") == 0 &&
                weld(L"Body", L"Roll", nullptr) == 1 && weld(L"Limbs", L"Left", L"Lift") == 1;
       }},
  };
  for (const MotionRow& row : rows) {
    SCOPED_TRACE(row.what);
    KelvaronsHelper* helper = NewManualHelper(SaveMotionRigSource());
    ASSERT_TRUE(LoadReference(helper));
    RefAnimCAT* record = RigRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(motion(), nullptr);
    EXPECT_EQ(record->GetLayers().at(0)->numSubLayers, 1);
    UserEdit(row.edit);
    // Edits inside the motion tree are compared when the record collects.
    record->Collect(nullptr);
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(record->GetOverriddenParams(), RefAnimCAT::LayersBit | RefAnimCAT::CATModeBit);
    for (int reload = 0; reload < 2; ++reload) {
      EXPECT_EQ(helper->Reload(), 1);
      ASSERT_NE(motion(), nullptr);
      EXPECT_TRUE(row.kept()) << "reload " << reload;
      RigRecord()->Collect(nullptr);
      EXPECT_EQ(RigRecord()->GetOverriddenParams(), RefAnimCAT::LayersBit | RefAnimCAT::CATModeBit);
    }
    ResetAll();
  }
}

// The preset that unwelds a reloaded layer's branches is a file in the work
// folder, in walk order; a layer whose branches are all welded writes none.
TEST_F(CATRigRecords, UnweldedBranchesReachTheReloadedLayerThroughThePresetFile) {
  const WStr preset = ExchangeFilePath(IDS_CAT_WELDED_LEAVES_PRESET);
  std::error_code ignored;
  std::filesystem::remove(preset.data(), ignored);
  KelvaronsHelper* helper = NewManualHelper(SaveMotionRigSource());
  ASSERT_TRUE(LoadReference(helper));
  // Only the layer's name changes: every branch stays welded.
  CATLayerData layer = Rig()->Layers().layers.at(0);
  layer.name = L"Run";
  UserEdit([&] { dynamic_cast<CATLayerList*>(Rig()->SubAnim(2))->Layer(0)->Edit(layer); });
  EXPECT_EQ(helper->Reload(), 1);
  EXPECT_FALSE(std::filesystem::exists(preset.data()));

  CATMotionRoot* motion = Rig()->GetMotion(Rig()->Layers().layers.at(0).motion);
  ASSERT_NE(motion, nullptr);
  UserEdit([&] {
    motion->FindBranch({L"Pelvis", L"Limbs", L"Left", L"Lift"})
        ->GetParamBlock(0)
        ->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
    motion->FindBranch({L"Pelvis", L"Body", L"Roll"})->GetParamBlock(0)->SetValue(CATMotionBranch::kWeldedLeaves, 0, 0);
  });
  RigRecord()->Collect(nullptr);
  EXPECT_EQ(helper->Reload(), 1);
  ExchangeBytes bytes;
  ASSERT_EQ(ReadExchangeFile(preset, bytes), ExchangeRead::Ok);
  EXPECT_EQ(std::vector<BYTE>(bytes.data.get(), bytes.data.get() + bytes.size),
            WeldedLeavesPresetBytes({{WStr(L"Pelvis"), WStr(L"Body"), WStr(L"Roll")},
                                     {WStr(L"Pelvis"), WStr(L"Limbs"), WStr(L"Left"), WStr(L"Lift")}}));
  motion = Rig()->GetMotion(Rig()->Layers().layers.at(0).motion);
  EXPECT_EQ(motion->FindBranch({L"Pelvis", L"Body", L"Roll"})->GetParamBlock(0)->GetInt(CATMotionBranch::kWeldedLeaves),
            0);
}

TEST_F(CATRigRecords, ALayerEditUndoneOnlyReReads) {
  LoadRig();
  RefAnimCAT* record = RigRecord();
  ASSERT_NE(record, nullptr);
  CATLayerStack edited = Rig()->Layers();
  edited.layers.at(0).name = L"Renamed";
  SetOperationState(Loading);
  UserEdit([&] { Rig()->SetLayers(edited); });
  SetOperationState(Idle);
  theHold.Undo();
  theHold.Redo();
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  ASSERT_EQ(record->GetLayers().size(), 1u);
  EXPECT_EQ(record->GetLayers()[0]->name, WStr(L"Renamed"));
  // The re-read value is the one compared from now on.
  record->Collect(nullptr);
  EXPECT_EQ(record->GetOverriddenParams(), 0);
}

// An IK target and an up node made here are recorded once by the limb's key
// name and join the reference; deleting one forgets the name without
// touching Modified, its undo brings the name back; reloads make one of each
// again on the limb of that name, and a name no limb has stays recorded.
TEST_F(CATRigRecords, IKTargetsAndUpNodesMadeOnALimbComeBackOnce) {
  KelvaronsHelper* helper = LoadRig();
  RefAnimCAT* record = RigRecord();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(Limb(), nullptr);
  ASSERT_EQ(record->GetLimbs().size(), 1u);
  EXPECT_EQ(GetLimbKeyName(Limb()), WStr(L"PelvisArmLeft"));
  UserEdit([] { Limb()->MakeSlotNode(CATLimbControl::kIKTargetSlot); });
  UserEdit([] { Limb()->MakeSlotNode(CATLimbControl::kUpNodeSlot); });
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  ASSERT_EQ(record->GetIKTargetNames().Count(), 1);
  EXPECT_EQ(*record->GetIKTargetNames()[0], WStr(L"PelvisArmLeft"));
  EXPECT_EQ(record->GetUpNodeNames().Count(), 1);
  INode* target = Limb()->GetSlotNode(CATLimbControl::kIKTargetSlot);
  ASSERT_NE(target, nullptr);
  EXPECT_NE(FindRefNode(target), nullptr) << "the IK target joins the reference";

  // Deleted and undone.
  record->SetFlag(RefAnim::Modified, FALSE, FALSE);
  UserEdit([&] { GetCOREInterface()->DeleteNode(target); });
  EXPECT_EQ(record->GetIKTargetNames().Count(), 0);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  theHold.Undo();
  EXPECT_EQ(record->GetIKTargetNames().Count(), 1);
  EXPECT_EQ(record->GetLimbs()[0]->hasIKTarget, 1);
  record->SetFlag(RefAnim::Modified, TRUE, FALSE);

  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    EXPECT_EQ(helper->Reload(), 1);
    record = RigRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(Limb(), nullptr);
    EXPECT_NE(Limb()->GetSlotNode(CATLimbControl::kIKTargetSlot), nullptr);
    EXPECT_NE(Limb()->GetSlotNode(CATLimbControl::kUpNodeSlot), nullptr);
    EXPECT_EQ(record->GetIKTargetNames().Count(), 1);
    EXPECT_EQ(record->GetUpNodeNames().Count(), 1);
    EXPECT_NE(Node(L"LeftIKTarget"), nullptr);
    EXPECT_EQ(Node(L"LeftIKTarget001"), nullptr) << "one IK target per limb";
  }
}

TEST_F(CATRigRecords, ChangesUndoneOnlyReReadAndTheReApplyRunsOncePerLoad) {
  KelvaronsHelper* helper = LoadRig();
  RefAnimCAT* record = RigRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetCATUnits(), 1.0f);
  EXPECT_EQ(record->GetRigNodeCount(), 3);
  EXPECT_EQ(record->GetBoneCount(), 2);
  auto setUnits = [](float units) {
    CATSettings s = Rig()->Settings();
    s.units = units;
    Rig()->SetSettings(s);
  };

  // An edit made while the plug-in worked, then undone: the undo's message
  // re-reads the value and marks nothing.
  SetOperationState(Loading);
  UserEdit([&] { setUnits(4.0f); });
  SetOperationState(Idle);
  EXPECT_EQ(record->GetCATUnits(), 1.0f);
  theHold.Undo();
  theHold.Redo();
  EXPECT_EQ(record->GetCATUnits(), 4.0f);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));

  UserEdit([&] { setUnits(2.0f); });
  EXPECT_EQ(record->GetOverriddenParams(), RefAnimCAT::CATUnitsBit);
  EXPECT_EQ(helper->Reload(), 1);
  record = RigRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->HasOverriddenThisLoad());
  EXPECT_EQ(Rig()->Settings().units, 2.0f);
  // A second call in the same load does nothing.
  Rig()->PutSettings([] {
    CATSettings s = Rig()->Settings();
    s.units = 7.0f;
    return s;
  }());
  record->Override(Node(L"Rig"));
  EXPECT_EQ(Rig()->Settings().units, 7.0f);
}

TEST_F(CATRigRecords, AMovedBoneComesBackAndAMoveUndoneBeforeTheCollectIsNone) {
  KelvaronsHelper* helper = LoadRig();
  RefAnimCATCtrl* spine = BoneRecord(L"Spine");
  RefAnimCATCtrl* pelvis = BoneRecord(L"Pelvis");
  ASSERT_NE(spine, nullptr);
  ASSERT_NE(pelvis, nullptr);
  Matrix3 moved(1);
  moved.SetTrans(Point3(0.0f, 0.0f, 10.0f));
  UserEdit([&] { Node(L"Spine")->GetTMController()->SetValue(0, &moved); });
  // Moved and put back by hand before the record collects: marked by the
  // message, but no move to keep.
  Matrix3 lifted(1);
  lifted.SetTrans(Point3(5.0f, 0.0f, 0.0f));
  Node(L"Pelvis")->GetTMController()->SetValue(0, &lifted);
  const Matrix3 home(1);
  Node(L"Pelvis")->GetTMController()->SetValue(0, const_cast<Matrix3*>(&home));
  EXPECT_TRUE(pelvis->TestFlag(RefAnim::Modified));

  EXPECT_EQ(helper->Reload(), 1);
  spine = BoneRecord(L"Spine");
  pelvis = BoneRecord(L"Pelvis");
  ASSERT_NE(spine, nullptr);
  ASSERT_NE(pelvis, nullptr);
  EXPECT_TRUE(spine->IsChanged());
  EXPECT_FALSE(pelvis->IsChanged());
  EXPECT_EQ(RefAnimCATCtrl::ReadMatrix(Node(L"Spine")->GetTMController()).GetTrans(), Point3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(RefAnimCATCtrl::ReadMatrix(Node(L"Pelvis")->GetTMController()).GetTrans(), Point3(0.0f, 0.0f, 0.0f));
}

struct GuardRow {
  const char* what;
  bool quiet;
  std::function<void()> edit;
  int warnings;
  std::vector<std::wstring> after;
};

// A footprint moved here: undo and redo give back exactly each transform, and
// reloads bring the moved one back while the other stays where the file has
// it.
TEST_F(CATRigRecords, FootprintsMovedHereSurviveReloadsAndTheirMoveUndoesExactly) {
  KelvaronsHelper* helper = NewManualHelper(SaveFootprintRigSource());
  ASSERT_TRUE(LoadReference(helper));
  Tab<INode*> footprints;
  CollectFootprintNodes(Rig(), footprints);
  // Each of the two layers lists both footprints: each is taken once.
  ASSERT_EQ(footprints.Count(), 2);
  EXPECT_EQ(footprints[0], Node(L"LeftFootprint1"));
  EXPECT_EQ(footprints[1], Node(L"LeftFootprint2"));
  const Matrix3 original = Node(L"LeftFootprint1")->GetNodeTM(0);
  const Matrix3 other = Node(L"LeftFootprint2")->GetNodeTM(0);
  Matrix3 moved = original;
  moved.SetTrans(Point3(12.5f, 3.0f, 0.25f));
  UserEdit([&] { Node(L"LeftFootprint1")->SetNodeTM(0, moved); });
  theHold.Undo();
  EXPECT_TRUE(Node(L"LeftFootprint1")->GetNodeTM(0) == original);
  theHold.Redo();
  EXPECT_TRUE(Node(L"LeftFootprint1")->GetNodeTM(0) == moved);

  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(helper->Reload(), 1);
    ASSERT_NE(Node(L"LeftFootprint1"), nullptr);
    EXPECT_TRUE(Node(L"LeftFootprint1")->GetNodeTM(0) == moved) << "reload " << reload;
    EXPECT_TRUE(Node(L"LeftFootprint2")->GetNodeTM(0) == other) << "reload " << reload;
  }
}

// At the end of a load in a hold, the rig's record leaves an undo record that
// puts the footprints back where the load left them when the hold ends,
// passing over a footprint deleted meanwhile; animate mode is as before.
TEST_F(CATRigRecords, TheEndOfALoadInAHoldPutsTheFootprintsBackWhenTheHoldEnds) {
  KelvaronsHelper* helper = NewManualHelper(SaveFootprintRigSource());
  ASSERT_TRUE(LoadReference(helper));
  RefAnimCAT* record = RigRecord();
  ASSERT_NE(record, nullptr);
  const Matrix3 loaded = Node(L"LeftFootprint1")->GetNodeTM(0);
  Matrix3 elsewhere = loaded;
  elsewhere.SetTrans(Point3(-4.0f, 8.0f, 1.0f));
  theHold.Begin();
  record->PostOverride();
  Node(L"LeftFootprint1")->SetNodeTM(0, elsewhere);
  GetCOREInterface()->DeleteNode(Node(L"LeftFootprint2"));
  theHold.Accept(L"load");
  EXPECT_TRUE(Node(L"LeftFootprint1")->GetNodeTM(0) == loaded);
  EXPECT_FALSE(Animating());
}

// An IK target made here on a limb with footprints brings its own; reloads
// that make the IK target again leave one pair, its deletion takes them
// along, and an undo brings all three back.
TEST_F(CATRigRecords, AnIKTargetMadeHereTakesItsFootprintsAlong) {
  KelvaronsHelper* helper = NewManualHelper(SaveFootprintRigSource());
  ASSERT_TRUE(LoadReference(helper));
  auto right = [] {
    return dynamic_cast<CATLimbControl*>(Hub()->GetParamBlock(0)->GetReferenceTarget(CATHubControl::kLimbs, 0, 1));
  };
  UserEdit([&] { right()->MakeSlotNode(CATLimbControl::kIKTargetSlot); });
  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(helper->Reload(), 1);
    ASSERT_NE(right()->GetSlotNode(CATLimbControl::kIKTargetSlot), nullptr) << "reload " << reload;
    EXPECT_NE(Node(L"RightFootprint2"), nullptr) << "reload " << reload;
    EXPECT_EQ(Node(L"RightFootprint3"), nullptr) << "reload " << reload;
  }
  UserEdit([&] { GetCOREInterface()->DeleteNode(right()->GetSlotNode(CATLimbControl::kIKTargetSlot)); });
  EXPECT_EQ(Node(L"RightFootprint1"), nullptr);
  EXPECT_EQ(Node(L"RightFootprint2"), nullptr);
  theHold.Undo();
  EXPECT_NE(Node(L"RightIKTarget"), nullptr);
  EXPECT_NE(Node(L"RightFootprint1"), nullptr);
  EXPECT_NE(Node(L"RightFootprint2"), nullptr);
}

TEST_F(CATRigRecords, TheGuardRefusesAChangedBoneStructure) {
  const std::wstring source = SaveRigSource();
  auto select = [](const MCHAR* name) {
    GetCOREInterface()->ClearNodeSelection(FALSE);
    if (name) GetCOREInterface()->SelectNode(Node(name));
  };
  const GuardRow rows[] = {
      {"an unrelated node", false, [] { UserEdit([] { Box(L"Crate"); }); }, 0,
       {L"Rig", L"Pelvis", L"Spine", L"Crate"}},
      {"a bone added: taken back", false, [] { UserEdit([] { CreateCATBone(Rig(), L"Tail", false, nullptr); }); }, 1,
       {L"Rig", L"Pelvis", L"Spine"}},
      {"a bone added in quiet mode: no box, still taken back", true,
       [] { UserEdit([] { CreateCATBone(Rig(), L"Tail", false, nullptr); }); }, 1, {L"Rig", L"Pelvis", L"Spine"}},
      {"a bone deleted, none selected: accepted", false,
       [&] {
         select(nullptr);
         UserEdit([] { GetCOREInterface()->DeleteNode(Node(L"Spine")); });
         UserEdit([] { Box(L"Crate"); });
       },
       0, {L"Rig", L"Pelvis", L"Crate"}},
      {"a bone deleted, a bone selected: taken back", false,
       [&] {
         select(L"Pelvis");
         UserEdit([] { GetCOREInterface()->DeleteNode(Node(L"Spine")); });
       },
       1, {L"Rig", L"Pelvis", L"Spine"}},
      {"a deletion undone: accepted silently", false,
       [&] {
         select(nullptr);
         UserEdit([] { GetCOREInterface()->DeleteNode(Node(L"Spine")); });
         theHold.Undo();
         DeliverSceneEvents();
         UserEdit([] { Box(L"Crate"); });
       },
       0, {L"Rig", L"Pelvis", L"Spine", L"Crate"}},
  };
  for (const GuardRow& row : rows) {
    SCOPED_TRACE(row.what);
    UIService::Get().SetQuietMode(row.quiet);
    UIService::Get().ClearRecords();
    KelvaronsHelper* helper = NewManualHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    DeliverSceneEvents();
    theHold.ClearUndoBuffer();
    row.edit();
    EXPECT_EQ(Warnings(), row.quiet ? 0 : row.warnings);
    EXPECT_EQ(UIService::Get().Records().empty(), row.quiet || row.warnings == 0);
    std::vector<std::wstring> names = NodeNames();
    std::erase(names, std::wstring(L"House_Ref"));
    EXPECT_EQ(names, row.after);
    UIService::Get().SetQuietMode(true);
    ResetAll();
  }
}

TEST_F(CATRigRecords, AReloadOfASourceThatGainedABoneLeavesLaterNodesAlone) {
  const std::wstring source = SaveRigSource();
  GetCOREInterface()->LoadFromFile(source.c_str());
  CreateCATBone(Rig(), L"Tail", false, Node(L"Pelvis"));
  const std::wstring bigger = PathOf("rig_tail.kvs");
  GetCOREInterface()->SaveToFile(bigger.c_str());
  ResetAll();
  UIService::Get().SetQuietMode(false);
  KelvaronsHelper* helper = NewManualHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  // A marked rig record re-applies onto the bigger rig.
  UserEdit([] {
    CATSettings s = Rig()->Settings();
    s.units = 3.0f;
    Rig()->SetSettings(s);
  });
  std::filesystem::copy_file(bigger, source, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(helper->Reload(), 1);
  DeliverSceneEvents();
  EXPECT_EQ(Rig()->Settings().units, 3.0f);
  ASSERT_NE(RigRecord(), nullptr);
  EXPECT_EQ(RigRecord()->GetBoneCount(), 3);
  UserEdit([] { Box(L"Crate"); });
  EXPECT_NE(Node(L"Crate"), nullptr);
  EXPECT_NE(Node(L"Tail"), nullptr);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(CATRigRecords, ACopyWritesBackTheCapturedSettingsNotZero) {
  LoadRig();
  RefAnimCAT* record = RigRecord();
  ASSERT_NE(record, nullptr);
  UserEdit([] {
    CATSettings s = Rig()->Settings();
    s.units = 2.5f;
    s.trackDisplay = 1;
    s.lengthAxis = L"Z";
    Rig()->SetSettings(s);
  });
  record->Collect(nullptr);
  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefAnimCAT*>(remap.CloneRef(record));
  ASSERT_NE(copy, nullptr);
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, copy);
  EXPECT_EQ(copy->GetOverriddenParams(), record->GetOverriddenParams());
  ASSERT_EQ(copy->GetLayers().size(), 1u);
  EXPECT_EQ(copy->GetLayers()[0]->name, WStr(L"Base"));
  EXPECT_EQ(copy->GetLimbs().size(), 1u);
  // The copy re-applies onto a rig whose settings went back to the file's.
  Rig()->PutSettings(CATSettings());
  copy->Override(Node(L"Rig"));
  EXPECT_EQ(Rig()->Settings().units, 2.5f);
  EXPECT_EQ(Rig()->Settings().trackDisplay, 1);
  EXPECT_EQ(Rig()->Settings().lengthAxis, L"Z");
  EXPECT_EQ(copy->GetRigNodeCount(), record->GetRigNodeCount());
  holder->DeleteThis();
}

TEST_F(CATRigRecords, ChunksOfAnEmptyRecordAndShortOnes) {
  RefAnimCAT record;
  const std::vector<BYTE> bytes = SavedChunks(record);
  // After the base chunks: 0x2A, 38 bytes of zero (no mask, counts or
  // settings), then 0x36 with two zero counts.
  std::vector<BYTE> tail = {0x2A, 0, 38, 0, 0, 0};
  tail.resize(tail.size() + 38, 0);
  for (BYTE b : {0x36, 0, 8, 0, 0, 0}) tail.push_back(b);
  tail.resize(tail.size() + 8, 0);
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
  RefAnimCAT back;
  EXPECT_EQ(LoadChunks(back, bytes), IO_OK);
  EXPECT_EQ(back.GetCATUnits(), 0.0f);
  // 0x2A cut short fails the load.
  const std::vector<BYTE> shortSettings = {0x2A, 0x00, 0x04, 0x00, 0x00, 0x00, 1, 0, 0, 0};
  RefAnimCAT cut;
  EXPECT_NE(LoadChunks(cut, shortSettings), IO_OK);
}

// The chunks after the base ones of a record with a motion layer (one
// unwelded branch path), a limb and one name of each table, in the writer's
// order but for the names.
std::vector<BYTE> RecordChunks(int layerCount, const std::vector<USHORT>& nameOrder) {
  ChunkWriter w;
  auto bytes = [&](USHORT id, auto&&... values) {
    w.BeginChunk(id);
    (w.Write(&values, sizeof(values)), ...);
    w.EndChunk();
  };
  auto text = [&](USHORT id, const wchar_t* s) {
    w.BeginChunk(id);
    w.PutWString(s);
    w.EndChunk();
  };
  w.BeginChunk(0x2A);
  w.PutU16(RefAnimCAT::LayersBit);
  w.PutI32(layerCount);
  for (int v : {3, 4}) w.PutI32(v);
  w.PutU8(0);
  w.PutU8(0);
  w.PutFloat(1.0f);
  w.PutU8(0);
  w.PutU8(0);
  for (int v : {0, 1, 1, 1}) w.PutI32(v);
  w.EndChunk();
  bytes(0x36, 5, 2);
  w.BeginChunk(0x2B);
  text(0x2F, L"Walk");
  w.BeginChunk(0x30);
  w.PutI32(1);
  for (float c : {0.5f, 0.25f, 0.0f}) w.PutFloat(c);
  w.PutI32(0);
  w.PutI32(1);
  w.PutU8(3);
  w.EndChunk();
  w.BeginChunk(0x31);
  w.PutI32(3);
  w.PutU8(2);
  w.PutI32(1);
  w.PutI32(1);
  w.EndChunk();
  w.BeginChunk(0x32);
  bytes(0x33, 2);
  text(0x34, L"Limbs");
  text(0x34, L"L\U0001F9B5");
  w.EndChunk();
  w.EndChunk();
  w.BeginChunk(0x2C);
  bytes(0x35, 1, 0);
  w.EndChunk();
  for (USHORT id : nameOrder) text(id, id == 0x2D ? L"PelvisArmLeft" : L"PelvisLegRight");
  return w.Bytes();
}

// Golden bytes both ways: a motion layer, a limb and one created name of
// each kind are read and written back bit for bit; names may come in any
// order, and counts in 0x2A that disagree with the chunks, are huge or
// negative only size the tables ahead of the chunks actually there.
TEST_F(CATRigRecords, LayerLimbAndNameChunksReadBackBitForBit) {
  RefAnimCAT empty;
  const std::vector<BYTE> emptyBytes = SavedChunks(empty);
  // The base chunks: what an empty record writes before 0x2A.
  const std::vector<BYTE> base(emptyBytes.begin(), emptyBytes.end() - (6 + 38) - (6 + 8));
  const std::vector<BYTE> golden = [&] {
    std::vector<BYTE> out = base;
    const std::vector<BYTE> rest = RecordChunks(1, {0x2D, 0x2E});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }();
  RefAnimCAT record;
  ASSERT_EQ(LoadChunks(record, golden), IO_OK);
  ASSERT_EQ(record.GetLayers().size(), 1u);
  const CATLayer& walk = *record.GetLayers()[0];
  EXPECT_EQ(walk.name, WStr(L"Walk"));
  EXPECT_EQ(walk.type, kLayerMotion);
  EXPECT_EQ(walk.numSubLayers, 3);
  EXPECT_EQ(walk.walkMode, 2);
  EXPECT_EQ(walk.notWeldedBranches, (BranchPaths{{WStr(L"Limbs"), WStr(L"L\U0001F9B5")}}));
  ASSERT_EQ(record.GetLimbs().size(), 1u);
  EXPECT_EQ(record.GetLimbs()[0]->hasIKTarget, 1);
  EXPECT_EQ(record.GetLimbs()[0]->hasUpNode, 0);
  EXPECT_EQ(SavedChunks(record), golden);

  struct Row {
    const char* what;
    int layerCount;
    std::vector<USHORT> names;
  };
  const Row rows[] = {
      {"names interleaved the other way", 1, {0x2E, 0x2D}},
      {"more layers counted than written", 7, {0x2D, 0x2E}},
      {"a huge count", 0x7FFFFFFF, {0x2D, 0x2E}},
      {"a negative count", -5, {0x2D, 0x2E}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<BYTE> bytes = base;
    const std::vector<BYTE> rest = RecordChunks(row.layerCount, row.names);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    RefAnimCAT read;
    ASSERT_EQ(LoadChunks(read, bytes), IO_OK);
    EXPECT_EQ(read.GetLayers().size(), 1u);
    ASSERT_EQ(read.GetIKTargetNames().Count(), 1);
    ASSERT_EQ(read.GetUpNodeNames().Count(), 1);
    EXPECT_EQ(*read.GetIKTargetNames()[0], WStr(L"PelvisArmLeft"));
    EXPECT_EQ(*read.GetUpNodeNames()[0], WStr(L"PelvisLegRight"));
  }
}

// A layer chunk cut inside its values ends that layer only: the load goes
// on and keeps the layer with what was read.
TEST_F(CATRigRecords, ATruncatedLayerChunkKeepsWhatWasRead) {
  ChunkWriter w;
  w.BeginChunk(0x2B);
  w.BeginChunk(0x2F);
  w.PutWString(L"Cut");
  w.EndChunk();
  w.BeginChunk(0x30);
  w.PutI32(1); // 4 of 25 bytes
  w.EndChunk();
  w.EndChunk();
  w.BeginChunk(0x2D);
  w.PutWString(L"PelvisArmLeft");
  w.EndChunk();
  RefAnimCAT read;
  ASSERT_EQ(LoadChunks(read, w.Bytes()), IO_OK);
  ASSERT_EQ(read.GetLayers().size(), 1u);
  EXPECT_EQ(read.GetLayers()[0]->name, WStr(L"Cut"));
  EXPECT_EQ(read.GetLayers()[0]->type, kLayerAbsolute);
  EXPECT_EQ(read.GetIKTargetNames().Count(), 1);
}

TEST(WeldedLeavesPreset, TwoPathsAsUtf16WithSurrogates) {
  const std::vector<BYTE> bytes =
      WeldedLeavesPresetBytes({{WStr(L"A"), WStr(L"B")}, {WStr(L"\U0001F9B5")}});
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
  EXPECT_EQ(text, u"Branch \"A\" { Branch \"B\" { Value \"WeldedLeaves\" 0 } } "
                  u"Branch \"\U0001F9B5\" { Value \"WeldedLeaves\" 0 } ");
  EXPECT_TRUE(WeldedLeavesPresetBytes({}).empty());
}

} // namespace

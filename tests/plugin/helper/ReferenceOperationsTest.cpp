// Reset, dismiss and merge for good end to end: a reference to a real scene
// file is loaded and edited locally, then thrown away in one of three ways.
// Reset loads the file as it is now with no local edit; dismiss leaves the
// helper with nothing, the stand-ins kept for local nodes included; merge for
// good leaves plain scene content with no record and no helper. Also their
// failures: a dismissal that fails stops the reset, and a merge that fails
// leaves the records listening again.
#include "LoadFixture.h"

#include "entry/PluginEntry.h"
#include "entry/Resources.h"
#include "helper/BatchBracket.h"
#include "helper/RefLayer.h"
#include "helper/UnloadReference.h"
#include "anim/LookAtControl.h"
#include "plugins/RigTransformControl.h"
#include "records/EmptyBaseObject.h"
#include "records/RefMaterial.h"
#include "script/ScriptEngine.h"
#include "util/ReferenceErrorDialog.h"
#include "util/SceneQueries.h"

namespace {

using Names = std::vector<std::wstring>;

constexpr DWORD kRed = 0x0000FF;
constexpr DWORD kBlue = 0xFF0000;

// Counts the loads that start.
struct LoadStarts {
  LoadStarts() { RegisterNotification(Count, this, NOTIFY_KV_PRE_LOAD); }
  ~LoadStarts() { UnRegisterNotification(Count, this, NOTIFY_KV_PRE_LOAD); }
  LoadStarts(const LoadStarts&) = delete;
  LoadStarts& operator=(const LoadStarts&) = delete;
  static void Count(void* param, NotifyInfo*) { ++static_cast<LoadStarts*>(param)->count; }
  int count = 0;
};

// Fails every broadcast of code while it lives.
class FailingHandler {
public:
  explicit FailingHandler(int code) : code_(code) { RegisterNotification(Throw, nullptr, code_); }
  ~FailingHandler() { UnRegisterNotification(Throw, nullptr, code_); }
  FailingHandler(const FailingHandler&) = delete;
  FailingHandler& operator=(const FailingHandler&) = delete;

private:
  static void Throw(void*, NotifyInfo*) { throw MAXException(L"handler failed", 0); }
  int code_;
};

bool HasRecord(Animatable* anim) { return anim && FindRefBase(anim) != nullptr; }

class ReferenceOperationsTest : public InitializedLoadFixture {
protected:
  // The fixture's source loaded, with local edits: Wall is red and renamed,
  // Ground deleted, House's material swapped.
  KelvaronsHelper* LoadEdited(const std::wstring& source) {
    KelvaronsHelper* helper = NewHelper(source);
    EXPECT_TRUE(LoadReference(helper));
    Node(L"Wall")->SetWireColor(kRed);
    Node(L"Wall")->SetName(L"WallLocal");
    GetCOREInterface()->DeleteNode(Node(L"Ground"));
    Node(L"House")->SetMtl(Material(L"Paint"));
    theHold.ClearUndoBuffer();
    // The records learnt the edits.
    EXPECT_EQ(helper->NodesToDelete.Count(), 1);
    RefNode* wall = FindRefNode(Node(L"WallLocal"));
    EXPECT_TRUE(wall && wall->IsOverridden());
    return helper;
  }

  static INode* HelperNode(KelvaronsHelper* helper) { return FindOwnerNode(helper); }

  static std::wstring LayerOf(const MCHAR* node) { return Node(node)->GetLayer()->GetName().str(); }

  static Names LayerNames() {
    Names names;
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    for (int i = 0; i < manager->GetLayerCount(); ++i) names.push_back(manager->GetLayer(i)->GetName().str());
    return names;
  }

  // The reference keeps nothing: no record, no deleted name, no layer.
  static void ExpectEmpty(KelvaronsHelper* helper) {
    EXPECT_EQ(helper->refNodes.Count(), 0);
    EXPECT_EQ(helper->refMaterials.Count(), 0);
    EXPECT_EQ(helper->refLayers.Count(), 0);
    EXPECT_EQ(helper->NodesToDelete.Count(), 0);
    EXPECT_EQ(helper->renamedLayers.Count(), 0);
    EXPECT_EQ(helper->NumRefs(), KelvaronsHelper::FIRST_RECORD_REF);
  }

  static std::wstring ShownError() {
    const auto& records = UIService::Get().Records();
    for (auto r = records.rbegin(); r != records.rend(); ++r)
      if (r->kind == UIRecord::Kind::Dialog) return r->controlTexts.at(IDC_REFERENCE_ERROR_TEXT);
    return L"";
  }
};

// The file changed since the load; the reset shows it as it is now, with
// every local edit gone, the deleted node back, and no record overridden.
TEST_F(ReferenceOperationsTest, ResetLoadsTheChangedFileWithNoLocalEdit) {
  const std::wstring source = SaveSource();
  GetCOREInterface()->LoadFromFile(source.c_str());
  Node(L"Wall")->SetWireColor(kBlue);
  Box(L"Step");
  const std::wstring changed = PathOf("changed.kvs");
  GetCOREInterface()->SaveToFile(changed.c_str());
  ResetAll();
  KelvaronsHelper* helper = LoadEdited(source);
  std::filesystem::copy_file(changed, source, std::filesystem::copy_options::overwrite_existing);

  LoadStarts loads;
  EXPECT_EQ(helper->Reset(), TRUE);
  EXPECT_EQ(loads.count, 1);
  EXPECT_EQ(helper->loaded, 1);
  EXPECT_EQ(NodeNames(), (Names{L"House_Ref", L"House", L"Wall", L"Door", L"Ground", L"Step"}));
  EXPECT_EQ(Node(L"WallLocal"), nullptr);
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), kBlue) << "the file's colour, not the local red";
  EXPECT_EQ(Node(L"House")->GetMtl()->GetName(), MSTR(L"Tiles"));
  EXPECT_EQ(helper->NodesToDelete.Count(), 0);
  ASSERT_EQ(helper->refNodes.Count(), 5);
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsOverridden()) << WStr(record->GetRecordName()).ToUTF8();
    EXPECT_EQ(FindRefNode(record->GetNode()), record);
  }
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(theHold.UndoCount(), 0);

  // Nothing of the old edits comes back with the next reload.
  EXPECT_EQ(helper->Reload(), TRUE);
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), kBlue);
  EXPECT_NE(Node(L"Ground"), nullptr);
}

// Local nodes hang on the merged House: Lamp is its child and Arm looks at
// it. The unload kept House (lightened in place, or replaced by a
// placeholder node when its own controller cannot be replaced); a dismissal
// deletes it whether the reference was loaded or already unloaded, and the
// local nodes stay, without the link.
TEST_F(ReferenceOperationsTest, DismissDeletesTheNodesKeptForLocalDependents) {
  for (const bool rig : {false, true}) {
    for (const bool unloadFirst : {false, true}) {
      SCOPED_TRACE(std::string(rig ? "rig controller" : "replaceable controller") +
                   (unloadFirst ? ", unloaded first" : ", loaded"));
      ResetAll();
      const std::wstring source = SaveSource();
      if (rig) SaveWithRigController(source, L"House");
      KelvaronsHelper* helper = NewHelper(source);
      ASSERT_TRUE(LoadReference(helper));
      INode* lamp = Box(L"Lamp", Node(L"House"));
      INode* arm = Box(L"Arm");
      auto* armController = new LookAtControl();
      arm->SetTMController(armController);
      armController->SetTarget(Node(L"House"));
      if (unloadFirst) {
        helper->Unload();
        ASSERT_NE(Node(L"House"), nullptr) << "the unload keeps House for its local dependents";
        ASSERT_NE(dynamic_cast<EmptyBaseObject*>(Node(L"House")->GetObjectRef()), nullptr);
      }

      EXPECT_EQ(helper->Dismiss(), 1);
      // Lamp left its merged parent for the scene root.
      EXPECT_EQ(NodeNames(), (Names{L"House_Ref", L"Arm", L"Lamp"}));
      EXPECT_EQ(lamp->GetParentNode(), GetCOREInterface()->GetRootNode());
      EXPECT_EQ(armController->GetTarget(), nullptr);
      EXPECT_EQ(LayerNames(), Names{L"0"}) << "the reference's emptied layers go";
      ExpectEmpty(helper);
      EXPECT_EQ(helper->loaded, 0);
      EXPECT_EQ(GetOperationState(), Idle);
      EXPECT_FALSE(BatchBracket::IsOpen());
      EXPECT_EQ(theHold.UndoCount(), 0);

      // A later load starts from nothing.
      ASSERT_TRUE(LoadReference(helper));
      EXPECT_EQ(helper->refNodes.Count(), 4);
      EXPECT_EQ(lamp->GetParentNode(), GetCOREInterface()->GetRootNode());
      EXPECT_EQ(armController->GetTarget(), nullptr);
    }
  }
}

// Deleting the helper node takes the reference with it, and the user's
// deleted names and layer renames are forgotten with the records.
TEST_F(ReferenceOperationsTest, DeletingTheHelperNodeDismissesItsReference) {
  const std::wstring source = SaveSource();
  LoadEdited(source);
  Box(L"Shed");
  GetCOREInterface()->DeleteNode(Node(L"House_Ref"));
  EXPECT_EQ(NodeNames(), Names{L"Shed"});
  EXPECT_EQ(LayerNames(), Names{L"0"});
  EXPECT_EQ(GetHelperNodes().Count(), 0);
  EXPECT_EQ(GetOperationState(), Idle);
}

// Merged for good, the reference's content is the scene's own: the nodes,
// their local edits, materials and layers stay as they are, nothing carries
// a record, the helper node is gone, and a later edit is just an edit.
TEST_F(ReferenceOperationsTest, MergeForGoodLeavesPlainContentWithoutRecordsOrHelper) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = LoadEdited(source);
  const Names names = NodeNames();
  const Names layers = LayerNames();
  const std::wstring wallLayer = LayerOf(L"WallLocal");
  Mtl* brick = Node(L"Door")->GetMtl();

  EXPECT_EQ(helper->Merge(), 1);
  EXPECT_EQ(GetHelperNodes().Count(), 0);
  Names expected = names;
  expected.erase(expected.begin()); // House_Ref
  EXPECT_EQ(NodeNames(), expected);
  EXPECT_EQ(LayerNames(), layers);
  EXPECT_EQ(LayerOf(L"WallLocal"), wallLayer);
  EXPECT_EQ(Node(L"WallLocal")->GetWireColor(), kRed);
  EXPECT_EQ(Node(L"Door")->GetMtl(), brick);
  EXPECT_EQ(Node(L"House")->GetMtl()->GetName(), MSTR(L"Paint"));
  for (const std::wstring& name : expected) {
    INode* node = Node(name.c_str());
    EXPECT_FALSE(HasRecord(node)) << WStr(name).ToUTF8();
    EXPECT_FALSE(HasRecord(node->GetMtl())) << WStr(name).ToUTF8();
  }
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(theHold.UndoCount(), 0);

  Node(L"Door")->SetName(L"Gate");
  EXPECT_NE(Node(L"Gate"), nullptr);
}

// An unloaded reference has nothing in the scene: merging it for good
// removes the helper node and leaves nothing of the file behind.
TEST_F(ReferenceOperationsTest, MergeOfAnUnloadedReferenceLeavesNothingBehind) {
  const std::wstring source = SaveSource();
  Box(L"Shed");
  KelvaronsHelper* helper = LoadEdited(source);
  helper->Unload();
  ASSERT_EQ(NodeNames(), (Names{L"Shed", L"House_Ref"}));

  EXPECT_EQ(helper->Merge(), 1);
  EXPECT_EQ(NodeNames(), Names{L"Shed"});
  EXPECT_EQ(GetOperationState(), Idle);
}

// By position through the core interface: a position given twice resets
// twice but merges once, since the merged reference is gone with the first.
TEST_F(ReferenceOperationsTest, CoreInterfaceMergesAPositionGivenTwiceOnce) {
  const std::wstring source = SaveSource();
  LoadEdited(source);
  NewHelper(source, L"Second_Ref");
  LoadStarts loads;
  ScriptEngine::Run(L"Kelvarons.ResetKelvarons #(1, 1)");
  EXPECT_EQ(loads.count, 2);
  EXPECT_EQ(Node(L"Wall")->GetWireColor(), Node(L"Door")->GetWireColor()) << "no local colour";

  ScriptEngine::Run(L"Kelvarons.MergeKelvarons #(1, 1)");
  ASSERT_EQ(GetHelperNodes().Count(), 1);
  EXPECT_EQ(GetHelperNodes()[0], Node(L"Second_Ref"));
  EXPECT_FALSE(HasRecord(Node(L"Wall")));
  EXPECT_EQ(GetOperationState(), Idle);
}

// The failures: a dismissal that fails is reported and stops the reset
// before it loads; a merge that fails passes its error on with the state
// the caller had back, so records learn the user's edits again.
TEST_F(ReferenceOperationsTest, FailuresStopTheResetAndLeaveTheStateAsItWas) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = LoadEdited(source);
  UIService::Get().SetQuietMode(false);
  UIService::Get().ClearRecords();
  {
    // The reference's emptied layers fail to go.
    FailingHandler failing(NOTIFY_LAYER_DELETED);
    LoadStarts loads;
    EXPECT_EQ(helper->Reset(), 0);
    EXPECT_EQ(loads.count, 0) << "nothing is loaded on top of a half-dismissed reference";
  }
  EXPECT_EQ(ShownError().rfind(L"Error Dismissing Reference\r\nName: House_Ref", 0), 0u) << WStr(ShownError()).ToUTF8();
  EXPECT_EQ(helper->loaded, 0);
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_FALSE(BatchBracket::IsOpen());
  UIService::Get().SetQuietMode(true);

  ASSERT_TRUE(LoadReference(helper));
  SetOperationState(Loading);
  {
    FailingHandler failing(NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_THROW(helper->Merge(), MAXException);
  }
  EXPECT_EQ(GetOperationState(), Loading);
  SetOperationState(Idle);
  EXPECT_EQ(helper->refNodes.Count(), 0) << "the records were dropped before the failure";
  EXPECT_NE(Node(L"House_Ref"), nullptr);
}

} // namespace

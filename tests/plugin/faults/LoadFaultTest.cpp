// The load, the reload and the duplicate of a ten-node reference, failing at
// every call of the host's merge, and the open of a scene holding one,
// failing at every read of its records: each failure must leave the reference unloaded with the
// records it had, the scene without merged nodes or layers, and nothing half-done (the
// operation state, undo, the merge stack); the next attempt without a fault
// must give exactly what an undisturbed load gives.
#include "FaultFixture.h"

#include "helper/CoreInterface.h"

#include <new>

using namespace kvfaults;
using FaultInjection::Kind;
using FaultInjection::Site;

namespace {

class LoadFaultTest : public FaultFixture, public testing::WithParamInterface<Kind> {};

TEST_P(LoadFaultTest, LoadFailsCleanlyAtEveryMergeCall) {
  const std::wstring source = SaveTenNodes();
  KelvaronsHelper* first = NewHelper(source);
  ASSERT_TRUE(LoadReference(first));
  const std::vector<std::string> loaded = SceneLines();
  ResetAll();

  std::vector<std::string> layersBefore;
  KelvaronsHelper* helper = nullptr;
  ForEveryCall(
      Site::Merge, GetParam(),
      [&](int) {
        ResetAll();
        ClearTold();
        // An empty layer of the user's, which the failure must leave alone.
        GetCOREInterface13()->GetLayerManager()->CreateLayer(L"Site");
        layersBefore = LayerLines();
        helper = NewHelper(source);
        EXPECT_FALSE(FaultInjection::Fired());
        const BOOL result = LoadReference(helper);
        EXPECT_EQ(result, FaultInjection::Fired() ? FALSE : TRUE);
      },
      [&](int) {
        EXPECT_EQ(helper->loaded, 0);
        EXPECT_EQ(NodeNames(), std::vector<std::wstring>{L"House_Ref"}) << "merged nodes stayed";
        EXPECT_EQ(LayerLines(), layersBefore) << "merged layers stayed";
        EXPECT_EQ(LibraryNames(), std::vector<std::wstring>{});
        EXPECT_EQ(helper->refNodes.Count(), 0);
        const std::wstring told = ToldText();
        EXPECT_TRUE(told.find(L"Error Loading Reference") != std::wstring::npos ||
                    told.find(L"was not loaded") != std::wstring::npos)
            << "the failure is told: " << WStr(told.c_str()).ToUTF8();
        ExpectNothingLeftOver();
        // Nothing of the failure may stand in the way of the next load.
        ASSERT_TRUE(LoadReference(helper));
        EXPECT_EQ(SceneLines(), loaded);
        ExpectRecordsConsistent(helper);
      },
      [&] {
        EXPECT_EQ(SceneLines(), loaded);
        ExpectRecordsConsistent(helper);
        ExpectNothingLeftOver();
      });
}

// A reload that fails in its merge leaves the reference unloaded with every
// record and override it had: the scene is what an unload leaves, and the
// next reload brings every local edit back.
TEST_P(LoadFaultTest, ReloadFailsCleanlyAtEveryMergeCallAndKeepsTheRecords) {
  KelvaronsHelper* helper = NewHelper(SaveTenNodes());
  ASSERT_TRUE(LoadReference(helper));
  LocalEdits();
  const std::vector<std::string> edited = SceneLines();
  const std::vector<std::string> records = RecordLines(helper);
  helper->Unload();
  const std::vector<std::string> unloaded = SceneLines();
  const std::vector<std::string> unloadedLayers = LayerLines();
  ASSERT_EQ(helper->Reload(), TRUE);
  ASSERT_EQ(SceneLines(), edited);

  ForEveryCall(
      Site::Merge, GetParam(),
      [&](int) {
        ClearTold();
        const int result = helper->Reload();
        EXPECT_EQ(result, FaultInjection::Fired() ? 0 : 1);
      },
      [&](int) {
        EXPECT_EQ(helper->loaded, 0);
        EXPECT_EQ(SceneLines(), unloaded);
        EXPECT_EQ(LayerLines(), unloadedLayers) << "merged layers stayed";
        EXPECT_EQ(RecordLines(helper), records);
        ExpectRecordsConsistent(helper);
        const std::wstring told = ToldText();
        EXPECT_TRUE(told.find(L"Error Loading Reference") != std::wstring::npos ||
                    told.find(L"was not loaded") != std::wstring::npos)
            << "the failure is told: " << WStr(told.c_str()).ToUTF8();
        ExpectNothingLeftOver();
        ASSERT_EQ(helper->Reload(), TRUE);
        EXPECT_EQ(SceneLines(), edited);
      },
      [&] {
        EXPECT_EQ(SceneLines(), edited);
        EXPECT_EQ(RecordLines(helper), records);
        ExpectRecordsConsistent(helper);
        ExpectNothingLeftOver();
      });
}

// The node records of a reference. (A loaded copy's materials take numbered
// names beside the source's, which their records keep as overrides.)
std::vector<std::string> NodeRecordLines(KelvaronsHelper* helper) {
  std::vector<std::string> lines = RecordLines(helper);
  std::erase_if(lines, [](const std::string& line) { return line.rfind("node ", 0) != 0; });
  return lines;
}

// A duplicate whose copy fails to merge: the source is untouched, and the
// copy is told unloaded with the records it was cloned with, which a later
// reload re-applies.
TEST_P(LoadFaultTest, DuplicateFailsCleanlyAtEveryMergeCall) {
  const std::wstring source = SaveTenNodes();
  Tab<int> first;
  int position = 0;
  first.Append(1, &position);
  KelvaronsHelper* original = nullptr;
  std::vector<std::string> before, records;
  auto copyOf = [&]() -> KelvaronsHelper* {
    for (int i = 0; i < GetHelperList().Count(); ++i)
      if (GetHelperList()[i] != original) return GetHelperList()[i];
    return nullptr;
  };
  ForEveryCall(
      Site::Merge, GetParam(),
      [&](int k) {
        // The fault is for the duplicate: the source loads undisturbed.
        FaultInjection::Disarm();
        ResetAll();
        original = NewHelper(source);
        ASSERT_TRUE(LoadReference(original));
        LocalEdits();
        before = SceneLines();
        records = RecordLines(original);
        ClearTold();
        FaultInjection::Arm(Site::Merge, k, GetParam());
        GetKelvaronsInterface()->DuplicateKelvarons(&first);
      },
      [&](int) {
        KelvaronsHelper* copy = copyOf();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(original->loaded, 1);
        EXPECT_EQ(RecordLines(original), records);
        ExpectRecordsConsistent(original);
        EXPECT_EQ(Difference(before, SceneLines()), std::vector<std::string>{}) << "the source's scene is untouched";
        EXPECT_EQ(Difference(SceneLines(), before).size(), 1u) << "only the copy's helper node is new";
        EXPECT_EQ(copy->loaded, 0);
        EXPECT_EQ(RecordLines(copy), records);
        const std::wstring told = ToldText();
        EXPECT_TRUE(told.find(L"Error Loading Reference") != std::wstring::npos ||
                    told.find(L"was not loaded") != std::wstring::npos)
            << "the failure is told: " << WStr(told.c_str()).ToUTF8();
        ExpectNothingLeftOver();
        ASSERT_EQ(copy->Reload(), 1);
        EXPECT_EQ(NodeRecordLines(copy), NodeRecordLines(original));
        ExpectRecordsConsistent(copy);
      },
      [&] {
        KelvaronsHelper* copy = copyOf();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->loaded, 1);
        EXPECT_EQ(NodeRecordLines(copy), NodeRecordLines(original));
        ExpectRecordsConsistent(copy);
        ExpectNothingLeftOver();
      });
}

// Opening a scene file that holds an edited reference fails at every read of
// a plug-in object (the helper and its records): the open is refused, the
// scene it would have replaced (another loaded reference) stays as it was,
// the process keeps no helper the failed read made, and the records go on
// learning the user's edits.
TEST_P(LoadFaultTest, OpenFailsCleanlyAtEveryRecordRead) {
  const std::wstring source = SaveTenNodes();
  KelvaronsHelper* saved = NewHelper(source);
  ASSERT_TRUE(LoadReference(saved));
  LocalEdits();
  const std::wstring scene = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(scene.c_str());
  const std::vector<std::string> edited = SceneLines();
  ResetAll();
  KelvaronsHelper* other = NewHelper(source, L"Other_Ref");
  ASSERT_TRUE(LoadReference(other));
  Node(L"Porch")->SetWireColor(kRed);
  const std::vector<std::string> current = SceneLines();
  const std::vector<std::string> records = RecordLines(other);

  ForEveryCall(
      Site::RecordLoad, GetParam(),
      [&](int) {
        bool threw = false;
        try {
          GetCOREInterface()->LoadFromFile(scene.c_str());
        } catch (const MAXException&) {
          threw = true;
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        EXPECT_EQ(threw, FaultInjection::Fired());
      },
      [&](int) {
        EXPECT_EQ(SceneLines(), current);
        EXPECT_EQ(RecordLines(other), records);
        ASSERT_EQ(GetHelperList().Count(), 1) << "a helper of the failed read stayed listed";
        EXPECT_EQ(GetHelperList()[0], other);
        ExpectRecordsConsistent(other);
        ExpectNothingLeftOver();
        EXPECT_TRUE(AreSceneNotificationsRegistered()) << "the scene's records must go on learning";
      },
      [&] {
        EXPECT_EQ(SceneLines(), edited);
        ASSERT_EQ(GetHelperList().Count(), 1);
        EXPECT_EQ(GetHelperList()[0]->loaded, 1);
        ExpectRecordsConsistent(GetHelperList()[0]);
        ExpectNothingLeftOver();
      });
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadFaultTest, testing::Values(Kind::HostException, Kind::OutOfMemory),
                         [](const testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::HostException ? "HostException" : "OutOfMemory";
                         });

} // namespace

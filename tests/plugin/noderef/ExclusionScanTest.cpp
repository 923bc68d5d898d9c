// The exclusion scans with node records: only the records of the helper
// given (every record without one) are told of the lights and holders that
// name their nodes, and a reload puts the freshly merged node back into the
// light's include/exclude list, the holder's list and the named selection
// set that named the node before the unload.
#include "entry/PluginEntry.h"
#include "helper/KelvaronsHelper.h"
#include "host/support/TestFolder.h"
#include "noderef/RefNode.h"
#include "objects/BoxObject.h"
#include "objects/LightObject.h"
#include "plugins/ClassDirectory.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementHolders.h"
#include "undo/Hold.h"
#include "util/ExclusionBookkeeping.h"
#include "util/OperationState.h"
#include "util/SelectionSetBookkeeping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Nodes = std::vector<INode*>;

class ExclusionScanTest : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    for (int i = 0; i < LibNumberClasses(); ++i) {
      ClassDesc* cd = LibClassDesc(i);
      std::wstring whyNot;
      if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) GetClassDirectory().AddClass(cd, whyNot);
    }
    Clean();
  }
  void TearDown() override {
    Clean();
    for (KelvaronsHelper* helper : helpers) helper->DeleteThis();
    std::filesystem::remove(file);
  }
  void Clean() {
    SetOperationState(Idle);
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    ip->ResetScene();
    theHold.ClearUndoBuffer();
    sets->ResetNamedSelSets();
    ip->GetCurRenderElementMgr()->RemoveAllRenderElements();
    ResetSelectionSetStash();
  }

  INode* Box(const MCHAR* name) {
    INode* node = ip->CreateObjectNode(new BoxObject());
    node->SetName(name);
    return node;
  }
  KelvaronsHelper* Helper() { return helpers.emplace_back(new KelvaronsHelper()); }
  // A helper on a node of the scene, as a reference of the scene itself has
  // (one without node counts as nested); the scene owns it.
  KelvaronsHelper* SceneHelper() {
    auto* helper = new KelvaronsHelper();
    ip->CreateObjectNode(helper);
    return helper;
  }
  // A record of node owned by helper, kept in the scene by a holder node as a
  // helper keeps its records.
  RefNode* Record(INode* node, KelvaronsHelper* helper) {
    auto* record = new RefNode(node, helper);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    ip->CreateObjectNode(holder)->SetName(L"Records");
    return record;
  }
  static bool Depends(ReferenceTarget* target, ReferenceMaker* maker) {
    const std::vector<ReferenceMaker*> deps = target->Dependents();
    return std::find(deps.begin(), deps.end(), maker) != deps.end();
  }

  Interface* ip = GetCOREInterface();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  std::vector<KelvaronsHelper*> helpers;
  std::filesystem::path file =
      TestFolder() /
      ("kv_exclscan_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(ExclusionScanTest, OnlyTheRecordsOfTheHelperGivenAreTold) {
  KelvaronsHelper* first = Helper();
  KelvaronsHelper* second = Helper();
  struct Case {
    KelvaronsHelper* helper;
    bool firstTold;
    bool secondTold;
  };
  for (const Case& c : {Case{first, true, false}, Case{second, false, true}, Case{nullptr, true, true}}) {
    Clean();
    INode* n1 = Box(L"N1");
    INode* n2 = Box(L"N2");
    RefNode* r1 = Record(n1, first);
    RefNode* r2 = Record(n2, second);
    INode* lamp = ip->CreateObjectNode(ip->CreateLightObject(OMNI_LIGHT));
    auto* light = dynamic_cast<GenLight*>(lamp->GetObjectRef());
    light->GetExclList()->SetNodes({n1, n2});
    auto* a = new RenderElementHolderA();
    auto* b = new RenderElementHolderB();
    ip->GetCurRenderElementMgr()->AddRenderElement(a);
    ip->GetCurRenderElementMgr()->AddRenderElement(b);
    a->GetNodeList(2)->SetNodes({n1, n2});
    b->GetNodeList(0)->SetNodes({n2});

    RecordLightExclusions(c.helper);
    RecordHolderExclusions(c.helper);
    r1->Collect();
    r2->Collect();

    EXPECT_EQ(Depends(light, r1), c.firstTold);
    EXPECT_EQ(Depends(a, r1), c.firstTold);
    EXPECT_FALSE(Depends(b, r1)) << "B does not name the first node";
    EXPECT_EQ(r1->TestOverrideFlag(OverrideExclList) != 0, c.firstTold);
    EXPECT_EQ(r1->TestOverrideFlag(OverrideExclListMisc) != 0, c.firstTold);
    EXPECT_EQ(Depends(light, r2), c.secondTold);
    EXPECT_EQ(Depends(a, r2), c.secondTold);
    EXPECT_EQ(Depends(b, r2), c.secondTold);
  }
}

TEST_F(ExclusionScanTest, AReloadPutsTheMergedNodeBackIntoListsAndSets) {
  KelvaronsHelper* helper = SceneHelper();
  INode* crate = Box(L"Crate");
  ip->SaveToFile(file.wstring().c_str());
  INode* other = Box(L"Other");
  RefNode* record = Record(crate, helper);
  INode* lamp = ip->CreateObjectNode(ip->CreateLightObject(OMNI_LIGHT));
  ExclList& lampList = *dynamic_cast<GenLight*>(lamp->GetObjectRef())->GetExclList();
  lampList.SetNodes({other, crate});
  auto* holder = new RenderElementHolderA();
  ip->GetCurRenderElementMgr()->AddRenderElement(holder);
  holder->GetNodeList(1)->SetNodes({crate});
  sets->AddNewNamedSelSet({other}, L"Others");
  sets->AddNewNamedSelSet({other, crate}, L"Both");

  // The unload: the scans and the sets pushed to the records at the batch
  // opening, the records remember, the merged node goes.
  RecordLightExclusions(helper);
  RecordHolderExclusions(helper);
  for (int i = 0; i < sets->GetNumNamedSelSets(); ++i)
    for (int m = 0; m < sets->GetNamedSelSetItemCount(i); ++m)
      if (RefNode* r = FindRefNode(sets->GetNamedSelSetItem(i, m))) r->AddSelectionSet(i);
  ResetSelectionSetStash();
  SetOperationState(Unloading);
  record->Remember();
  ip->DeleteNode(crate);
  SetOperationState(Idle);
  ASSERT_EQ(sets->GetNamedSelSetItemCount(1), 1);

  // The load: the file merged again, the record re-targeted to the fresh
  // node; then the batch closes.
  SetOperationState(Loading);
  ip->MergeFromFile(file.wstring().c_str());
  INode* fresh = ip->GetINodeByName(L"Crate");
  ASSERT_NE(fresh, nullptr);
  record->Update(fresh);
  SetOperationState(Idle);
  RestoreSelectionSetMembers();

  std::vector<INode*> lampNodes;
  for (int i = 0; i < lampList.Count(); ++i) lampNodes.push_back(lampList[i]);
  EXPECT_EQ(lampNodes, (Nodes{other, nullptr, fresh}))
      << "the deleted node's entry stays until the next scan drops it";
  const std::unique_ptr<Tab<INode*>> held = GetHolderNodeList(holder, 1);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Nodes(held->begin(), held->end()), (Nodes{fresh}));
  Tab<INode*> both;
  sets->GetNamedSelSetList(both, 1);
  EXPECT_EQ(Nodes(both.begin(), both.end()), (Nodes{other, fresh}));
  Tab<INode*> others;
  sets->GetNamedSelSetList(others, 0);
  EXPECT_EQ(Nodes(others.begin(), others.end()), (Nodes{other}));
}

} // namespace

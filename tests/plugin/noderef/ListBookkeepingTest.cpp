// The exclusion and selection-set bookkeeping on its own: the light tracker
// found once through a temporary light node, deleted nodes dropped from
// light lists by the scan, render-element holder lists read and written
// through the holders' published interfaces, and the selection-set stash
// merged into the sets when a batch closes. The last test plays a reload's
// node swap as the node records drive it: the lists and sets that named the
// old node name the freshly merged one afterwards.
#include "host/support/TestFolder.h"
#include "notify/Notify.h"
#include "objects/BoxObject.h"
#include "objects/LightObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LightTracker.h"
#include "scene/NamedSelSetManager.h"
#include "scene/RenderElementHolders.h"
#include "undo/Hold.h"
#include "util/ExclusionBookkeeping.h"
#include "util/SelectionSetBookkeeping.h"
#include "util/SessionFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Nodes = std::vector<INode*>;

class ListBookkeepingTest : public ::testing::Test {
protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    std::filesystem::remove(file);
  }
  void Clean() {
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
  INode* Light(const MCHAR* name) {
    INode* node = ip->CreateObjectNode(ip->CreateLightObject(OMNI_LIGHT));
    node->SetName(name);
    return node;
  }
  static ExclList& ListOf(INode* lightNode) {
    return *dynamic_cast<LightObject*>(lightNode->GetObjectRef())->GetExclList();
  }
  static Nodes Entries(const ExclList& list) {
    Nodes nodes;
    for (int i = 0; i < list.Count(); ++i) nodes.push_back(list[i]);
    return nodes;
  }
  template <class Holder>
  Holder* AddHolder() {
    auto* holder = new Holder();
    ip->GetCurRenderElementMgr()->AddRenderElement(holder);
    return holder;
  }
  static Nodes HolderList(ReferenceTarget* holder, int list) {
    const std::unique_ptr<Tab<INode*>> nodes = GetHolderNodeList(holder, list);
    return nodes ? Nodes(nodes->begin(), nodes->end()) : Nodes{};
  }
  Nodes Members(int set) {
    Tab<INode*> nodes;
    sets->GetNamedSelSetList(nodes, set);
    return Nodes(nodes.begin(), nodes.end());
  }
  int NodeCount() {
    int n = 0;
    ip->EnumerateNodes([&](INode*) {
      ++n;
      return true;
    });
    return n;
  }

  Interface* ip = GetCOREInterface();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  std::filesystem::path file =
      TestFolder() /
      ("kv_lists_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
};

TEST_F(ListBookkeepingTest, TheScanFindsTheTrackerOnceAndDropsDeletedEntries) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* lamp = Light(L"Lamp");
  ListOf(lamp).AddNode(a);
  ListOf(lamp).AddNode(b);
  ip->DeleteNode(a);
  ASSERT_EQ(Entries(ListOf(lamp)), (Nodes{nullptr, b}));

  RecordLightExclusions(nullptr);
  EXPECT_EQ(GetLightTrackerObject(), GetLightTracker());
  EXPECT_EQ(NodeCount(), 2) << "the temporary light node is gone again";
  EXPECT_EQ(Entries(ListOf(lamp)), (Nodes{b})) << "the deleted node's entry is removed, no record needed";

  // The tracker is remembered: no further temporary node.
  struct Created {
    static void Count(void* param, NotifyInfo*) { ++*static_cast<int*>(param); }
  };
  int created = 0;
  RegisterNotification(Created::Count, &created, NOTIFY_NODE_CREATED);
  ip->DeleteNode(b);
  RecordLightExclusions(nullptr);
  UnRegisterNotification(Created::Count, &created, NOTIFY_NODE_CREATED);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(Entries(ListOf(lamp)), Nodes{});
}

TEST_F(ListBookkeepingTest, HolderListsAreReadAndWrittenByListIndex) {
  INode* n1 = Box(L"N1");
  INode* n2 = Box(L"N2");
  auto* a = AddHolder<RenderElementHolderA>();
  auto* b = AddHolder<RenderElementHolderB>();
  a->GetNodeList(0)->SetNodes({n1});
  a->GetNodeList(1)->SetNodes({n2});

  // A: lists 1 and 2 by their index, anything else list 0.
  EXPECT_EQ(HolderList(a, 1), (Nodes{n2}));
  EXPECT_EQ(HolderList(a, 2), Nodes{});
  EXPECT_EQ(HolderList(a, 0), (Nodes{n1}));
  EXPECT_EQ(HolderList(a, 7), (Nodes{n1}));
  EXPECT_TRUE(AddNodeToHolderList(a, 2, n1));
  EXPECT_EQ(HolderList(a, 2), (Nodes{n1}));
  EXPECT_TRUE(AddNodeToHolderList(a, -3, n2));
  EXPECT_EQ(HolderList(a, 0), (Nodes{n1, n2}));

  // B has list 0 only.
  EXPECT_TRUE(AddNodeToHolderList(b, 2, n2));
  EXPECT_EQ(HolderList(b, 0), (Nodes{n2}));
  EXPECT_EQ(HolderList(b, 1), (Nodes{n2}));

  // A deleted node reads as a null entry, which the holder drops when the
  // list is written back.
  ip->DeleteNode(n1);
  EXPECT_EQ(HolderList(a, 0), (Nodes{nullptr, n2}));

  // Objects of other classes are passed over.
  auto* other = new BoxObject();
  ip->CreateObjectNode(other);
  EXPECT_EQ(GetHolderNodeList(other, 0), nullptr);
  EXPECT_FALSE(AddNodeToHolderList(other, 0, n2));
  EXPECT_EQ(GetHolderNodeList(nullptr, 0), nullptr);
}

TEST_F(ListBookkeepingTest, TheStashMergesIntoTheSetsWhenTheBatchCloses) {
  INode* n1 = Box(L"N1");
  INode* n2 = Box(L"N2");
  INode* n3 = Box(L"N3");
  INode* n4 = Box(L"N4");
  sets->AddNewNamedSelSet({n1, n2}, L"First");
  sets->AddNewNamedSelSet({n4}, L"Second");

  ResetSelectionSetStash();
  EXPECT_FALSE(StashSelectionSetMember(n3, 3)) << "two sets: index 3 is not covered";
  EXPECT_FALSE(StashSelectionSetMember(n3, -1));
  EXPECT_TRUE(StashSelectionSetMember(n2, 0));
  EXPECT_TRUE(StashSelectionSetMember(n3, 0));
  EXPECT_TRUE(StashSelectionSetMember(n3, 0));

  // A set added after the opening is not covered by the stash.
  sets->AddNewNamedSelSet({}, L"Third");
  EXPECT_FALSE(StashSelectionSetMember(n1, 2));

  struct Seen {
    static void Heard(void* param, NotifyInfo*) {
      static_cast<std::vector<BOOL>*>(param)->push_back(IsSelectionSetSyncEnabled());
    }
  };
  std::vector<BOOL> syncDuringEvents;
  RegisterNotification(Seen::Heard, &syncDuringEvents, NOTIFY_NAMED_SEL_SET_RENAMED);
  RestoreSelectionSetMembers();
  UnRegisterNotification(Seen::Heard, &syncDuringEvents, NOTIFY_NAMED_SEL_SET_RENAMED);

  EXPECT_EQ(Members(0), (Nodes{n1, n2, n3}));
  EXPECT_EQ(Members(1), (Nodes{n4})) << "a set without a stash entry is left alone";
  EXPECT_EQ(syncDuringEvents, (std::vector<BOOL>{FALSE})) << "one set replaced, with the sync off";
  EXPECT_TRUE(IsSelectionSetSyncEnabled());

  // The stash stays until the next opening; a stashed node deleted since is
  // passed over.
  EXPECT_TRUE(StashSelectionSetMember(n4, 1));
  ip->DeleteNode(n3);
  RestoreSelectionSetMembers();
  EXPECT_EQ(Members(0), (Nodes{n1, n2}));
  EXPECT_EQ(Members(1), (Nodes{n4}));
  ResetSelectionSetStash();
  EXPECT_TRUE(StashSelectionSetMember(n1, 2));
}

// A reload's node swap as the node record drives it: before the merged node
// goes, the lists and sets that name it are noted (the scans hand the lights
// and holders to the record, the batch opening pushes the sets); the node is
// deleted and the host drops it everywhere; the file is merged again; the
// record re-applies onto the fresh node and the batch closing merges the
// stash into the sets.
TEST_F(ListBookkeepingTest, ListsAndSetsFollowTheMergedNodeAcrossASwap) {
  INode* crate = Box(L"Crate");
  ip->SaveToFile(file.wstring().c_str());
  INode* other = Box(L"Other");
  INode* lamp = Light(L"Lamp");
  ListOf(lamp).AddNode(crate);
  ListOf(lamp).AddNode(other);
  auto* a = AddHolder<RenderElementHolderA>();
  auto* c = AddHolder<RenderElementHolderC>();
  a->GetNodeList(2)->SetNodes({crate});
  c->GetNodeList(0)->SetNodes({other, crate});
  sets->AddNewNamedSelSet({other}, L"Left");
  sets->AddNewNamedSelSet({crate, other}, L"Right");

  // What the record learns before its node goes.
  std::vector<ExclList*> lights;
  if (ListOf(lamp).FindNode(crate) >= 0) lights.push_back(&ListOf(lamp));
  std::vector<std::pair<ReferenceTarget*, int>> holders;
  for (RenderElementHolder* holder : {static_cast<RenderElementHolder*>(a), static_cast<RenderElementHolder*>(c)})
    for (int list = 0; list < holder->NumNodeLists(); ++list) {
      const Nodes nodes = HolderList(holder, list);
      if (std::find(nodes.begin(), nodes.end(), crate) != nodes.end()) holders.emplace_back(holder, list);
    }
  std::vector<int> memberOf;
  for (int i = 0; i < sets->GetNumNamedSelSets(); ++i) {
    const Nodes members = Members(i);
    if (std::find(members.begin(), members.end(), crate) != members.end()) memberOf.push_back(i);
  }
  ASSERT_EQ(lights.size(), 1u);
  ASSERT_EQ(holders, (std::vector<std::pair<ReferenceTarget*, int>>{{a, 2}, {c, 0}}));
  ASSERT_EQ(memberOf, std::vector<int>{1});
  ResetSelectionSetStash();

  // The unload deletes the node: the host drops it from every list.
  ip->DeleteNode(crate);
  EXPECT_EQ(Entries(ListOf(lamp)), (Nodes{nullptr, other}));
  EXPECT_EQ(HolderList(c, 0), (Nodes{other, nullptr}));
  EXPECT_EQ(Members(1), (Nodes{other}));
  RecordLightExclusions(nullptr);
  EXPECT_EQ(Entries(ListOf(lamp)), (Nodes{other}));

  // The load merges the file again and the record re-applies onto the fresh
  // node; the batch closes.
  ip->MergeFromFile(file.wstring().c_str());
  INode* fresh = ip->GetINodeByName(L"Crate");
  ASSERT_NE(fresh, nullptr);
  for (ExclList* list : lights) list->AddNode(fresh);
  for (const auto& [holder, list] : holders) EXPECT_TRUE(AddNodeToHolderList(holder, list, fresh));
  for (int set : memberOf) EXPECT_TRUE(StashSelectionSetMember(fresh, set));
  RestoreSelectionSetMembers();

  EXPECT_EQ(Entries(ListOf(lamp)), (Nodes{other, fresh}));
  EXPECT_EQ(HolderList(a, 2), (Nodes{fresh}));
  EXPECT_EQ(HolderList(c, 0), (Nodes{other, fresh}));
  EXPECT_EQ(Members(0), (Nodes{other}));
  EXPECT_EQ(Members(1), (Nodes{other, fresh}));
}

} // namespace

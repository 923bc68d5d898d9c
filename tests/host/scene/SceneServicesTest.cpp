// The core interface's scene services: node creation, look-up, the depth
// first walk, renaming, a node's own chunks, and the scene reset.
#include "SceneFixture.h"

#include "host/objects/ChunkRoundTrip.h"
#include "plugins/ClassDirectory.h"

namespace {

TEST_F(SceneTest, CreateObjectNodeMakesANamedTopLevelNode) {
  auto* box = new BoxObject();
  INode* node = ip->CreateObjectNode(box);
  EXPECT_EQ(node->GetParentNode(), Root());
  EXPECT_EQ(node->GetObjectRef(), box);
  EXPECT_EQ(MSTR(node->GetName()), MSTR(L"Box"));
  ASSERT_NE(node->GetTMController(), nullptr);
  EXPECT_TRUE(Near(node->GetNodeTM(0), Matrix3()));
  EXPECT_FALSE(node->IsRootNode());
  EXPECT_TRUE(Root()->IsRootNode());
  EXPECT_EQ(Root()->GetParentNode(), nullptr);
  EXPECT_EQ(node->SuperClassID(), BASENODE_CLASS_ID);

  ASSERT_EQ(Codes(), (std::vector<int>{NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE}));
  EXPECT_EQ(broadcasts[0].param, node);
  EXPECT_EQ(broadcasts[1].param, node);

  INode* bare = ip->CreateObjectNode(nullptr);
  EXPECT_EQ(bare->GetObjectRef(), nullptr);
  EXPECT_NE(bare->GetHandle(), node->GetHandle());
}

TEST_F(SceneTest, LookUpsAndTheWalkGoDepthFirst) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"Twin");
  INode* c = MakeNode(L"Twin");
  INode* d = MakeNode(L"D");
  a->AttachChild(b);
  a->AttachChild(d);
  d->AttachChild(MakeNode(L"E"));

  std::vector<MSTR> order;
  ip->EnumerateNodes([&](INode* n) {
    order.push_back(n->GetName());
    return true;
  });
  EXPECT_EQ(order, (std::vector<MSTR>{L"A", L"Twin", L"D", L"E", L"Twin"}));

  // Stopped in a leaf and in a nested level, nothing after is visited.
  for (const int stop : {2, 4}) {
    int visited = 0;
    ip->EnumerateNodes([&](INode*) { return ++visited < stop; });
    EXPECT_EQ(visited, stop);
  }
  // A deleted child leaves a hole among its siblings until a position is
  // asked for: the walk steps over it.
  INode* g = MakeNode(L"G");
  a->AttachChild(g);
  a->AttachChild(MakeNode(L"H"));
  ip->DeleteNode(g);
  order.clear();
  ip->EnumerateNodes([&](INode* n) {
    order.push_back(n->GetName());
    return true;
  });
  EXPECT_EQ(order, (std::vector<MSTR>{L"A", L"Twin", L"D", L"E", L"H", L"Twin"}));

  EXPECT_EQ(ip->GetINodeByName(L"Twin"), b);
  EXPECT_EQ(ip->GetINodeByName(L"twin"), nullptr);
  EXPECT_EQ(ip->GetINodeByName(Root()->GetName()), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(c->GetHandle()), c);
  EXPECT_EQ(ip->GetINodeByHandle(Root()->GetHandle()), nullptr);
  EXPECT_EQ(a->GetChildNode(5), nullptr);
  EXPECT_EQ(a->GetChildNode(-1), nullptr);
}

// Nodes are found by handle from a table that frees its storage as whole
// runs of neighbouring handles go: a run emptied but for one node, nodes
// made after, and handles never given out.
TEST_F(SceneTest, HandlesFindLiveNodesOnlyAcrossRunsThatEmpty) {
  std::vector<INode*> made;
  for (int i = 0; i < 1500; ++i) made.push_back(MakeNode(L"N"));
  std::vector<ULONG> gone;
  for (std::size_t i = 0; i + 1 < made.size(); ++i) {
    if (i == 700) continue;
    gone.push_back(made[i]->GetHandle());
    ip->DeleteNode(made[i]);
  }
  INode* later = MakeNode(L"Later");
  for (ULONG handle : gone) ASSERT_EQ(ip->GetINodeByHandle(handle), nullptr) << handle;
  EXPECT_EQ(ip->GetINodeByHandle(made[700]->GetHandle()), made[700]);
  EXPECT_EQ(ip->GetINodeByHandle(made.back()->GetHandle()), made.back());
  EXPECT_EQ(ip->GetINodeByHandle(later->GetHandle()), later);
  EXPECT_EQ(ip->GetINodeByHandle(0), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(later->GetHandle() + 1), nullptr);
  EXPECT_EQ(ip->GetINodeByHandle(later->GetHandle() + 5000000), nullptr);
  ip->DeleteNode(made[700]);
  EXPECT_EQ(ip->GetINodeByHandle(later->GetHandle()), later);
}

TEST_F(SceneTest, AUniqueNameTakesTheFirstFreeNumberAfterItsStem) {
  // Each case has a stem of its own, so the cases share one scene.
  struct Case {
    std::vector<const wchar_t*> scene;
    const wchar_t* wanted;
    const wchar_t* unique;
  };
  const Case cases[] = {
      {{}, L"Free", L"Free"},
      {{L"Box"}, L"Box", L"Box001"},
      {{L"Cone", L"Cone001", L"Cone002"}, L"Cone", L"Cone003"},
      {{L"Tube001", L"Tube003"}, L"Tube001", L"Tube002"},
      // Only numbers written as the numbering writes them are taken.
      {{L"Pipe7", L"Pipe0001", L"Pipe01", L"Pipe1000"}, L"Pipe7", L"Pipe001"},
      {{L"Torus", L"Torus001", L"Torus1000"}, L"Torus", L"Torus002"},
      {{L"123"}, L"123", L"001"},
  };
  INode* parent = MakeNode(L"Parent");
  for (const Case& c : cases) {
    // Children count as the top level does.
    for (const wchar_t* name : c.scene) parent->AttachChild(MakeNode(name));
    MSTR name(c.wanted);
    ip->MakeNameUnique(name);
    EXPECT_EQ(name, MSTR(c.unique)) << MSTR(c.wanted).ToUTF8();
  }
}

TEST_F(SceneTest, RenamingTellsDependentsAndBroadcasts) {
  INode* node = MakeNode(L"Old");
  NodeWatcher watcher(node);
  broadcasts.clear();

  MSTR seenOld, seenNew;
  INode* seenNode = nullptr;
  auto capture = [](void* param, NotifyInfo* info) {
    auto* seen = static_cast<std::tuple<MSTR*, MSTR*, INode**>*>(param);
    auto* change = static_cast<NameChange*>(info->callParam);
    *std::get<0>(*seen) = change->oldname;
    *std::get<1>(*seen) = change->newname;
    *std::get<2>(*seen) = change->node;
  };
  std::tuple<MSTR*, MSTR*, INode**> seen{&seenOld, &seenNew, &seenNode};
  RegisterNotification(capture, &seen, NOTIFY_NODE_RENAMED);
  node->SetName(L"New");
  node->SetName(L"New");
  UnRegisterNotification(capture, &seen, NOTIFY_NODE_RENAMED);

  EXPECT_EQ(MSTR(node->GetName()), MSTR(L"New"));
  EXPECT_EQ(seenOld, MSTR(L"Old"));
  EXPECT_EQ(seenNew, MSTR(L"New"));
  EXPECT_EQ(seenNode, node);
  EXPECT_EQ(Codes(), std::vector<int>{NOTIFY_NODE_RENAMED});
  EXPECT_EQ(watcher.messages, std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE});
  watcher.DeleteAllRefsFromMe();
}

TEST_F(SceneTest, NodeNameSurvivesItsChunksAndTheDescriptorMakesBareNodes) {
  INode* saved = MakeNode(L"Ünïcode name 001");
  ClassDesc* cd = GetClassDirectory().FindClass(BASENODE_CLASS_ID, NODE_CLASS_ID);
  ASSERT_NE(cd, nullptr);
  // For the reader: a bare node outside the scene until it is added.
  auto* loaded = static_cast<INode*>(static_cast<ReferenceTarget*>(cd->Create(TRUE)));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->IsInScene());
  EXPECT_EQ(loaded->GetParentNode(), nullptr);
  EXPECT_EQ(loaded->GetTMController(), nullptr);
  EXPECT_EQ(loaded->GetObjectRef(), nullptr);
  // Otherwise a bare top-level node.
  auto* made = static_cast<INode*>(static_cast<ReferenceTarget*>(cd->Create(FALSE)));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParentNode(), Root());
  // Nothing is broadcast for either.
  EXPECT_EQ(Codes(), (std::vector<int>{NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE, NOTIFY_NODE_RENAMED}));

  ASSERT_EQ(LoadChunks(*loaded, SaveChunks(*saved)), IO_OK);
  EXPECT_EQ(MSTR(loaded->GetName()), MSTR(L"Ünïcode name 001"));
  EXPECT_EQ(ip->GetINodeByName(L"Ünïcode name 001"), saved);
  loaded->DeleteThis();
}

TEST_F(SceneTest, ResetEmptiesTheSceneAndFreesEverything) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  a->AttachChild(b);
  const AnimHandle handles[] = {H(a), H(b), H(a->GetObjectRef()), H(b->GetTMController())};
  theHold.Begin();
  ip->DeleteNode(MakeNode(L"Kept for undo"));
  theHold.Accept(L"Delete");

  ip->ResetScene();
  EXPECT_EQ(Root()->NumberOfChildren(), 0);
  EXPECT_EQ(theHold.UndoCount(), 0);
  for (AnimHandle h : handles) EXPECT_FALSE(Alive(h));
}

} // namespace

// Look-ups by name and unique names answer from an index of the scene's
// nodes, which every change of a node's name or place must keep current: each
// step below is checked against a walk of the scene.
#include "SceneFixture.h"
#include "assets/IAssetManager.h"
#include "host/support/TestFolder.h"
#include "script/ScriptValue.h"

#include <cwctype>
#include <filesystem>
#include <string>

namespace {

using namespace MaxSDK::AssetManagement;

// The walk is the reference: it reads names straight from the nodes, so an index entry left stale
// by a change shows up as a mismatch.
class NodeNameIndexTest : public SceneTest {
protected:
  // Tests that save nothing pass here too, since removing a file that does not exist is no error.
  void TearDown() override {
    std::filesystem::remove(file);
    SceneTest::TearDown();
  }
  // The node a walk of the scene meets first under name.
  INode* Walked(const std::wstring& name, bool ignoreCase = false) {
    INode* found = nullptr;
    ip->EnumerateNodes([&](INode* node) {
      if (ignoreCase ? SameName(node->GetName(), name) : name == node->GetName()) found = node;
      // Going on only while nothing is found keeps the first match; a later node of the same name
      // would otherwise replace it.
      return found == nullptr;
    });
    return found;
  }
  // Each name as it is and, case ignored, lower- and upper-cased.
  void ExpectLookUpsMatchTheWalk(std::initializer_list<const wchar_t*> names, const char* step) {
    for (const wchar_t* name : names) {
      // A name nobody holds is a valid question: both sides must then give null.
      EXPECT_EQ(ip->GetINodeByName(name), Walked(name)) << step << ": " << MSTR(name).ToUTF8();
      std::wstring lower(name), upper(name);
      for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
      for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
      // For Box001 this asks Box001, box001 and BOX001, each against a walk that ignores case as
      // well.
      for (const std::wstring& asked : {std::wstring(name), lower, upper})
        EXPECT_EQ(ip->GetINodeByNameIgnoringCase(asked), Walked(asked, true))
            << step << ", case ignored: " << MSTR(asked.c_str()).ToUTF8();
    }
  }
  // MakeNameUnique changes its argument in place, so it gets a copy. Asking creates no node and so
  // takes no name: the same question gives the same answer until the scene changes.
  MSTR Unique(const wchar_t* wanted) {
    MSTR name(wanted);
    ip->MakeNameUnique(name);
    return name;
  }
  // Makes the change one undo entry, so a single Undo or Redo covers it. Changes made outside this
  // helper are not undone with it.
  static void Undoable(const std::function<void()>& change) {
    theHold.Begin();
    change();
    theHold.Accept(L"Change");
  }

  // Named after the running test, so that no two tests of this fixture share a file.
  std::filesystem::path file =
      TestFolder() / ("kv_names_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                      ".scene");
};

TEST_F(NodeNameIndexTest, RenamesAndTheirUndoFileANodeUnderItsNewName) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  const auto check = [&](const char* step) { ExpectLookUpsMatchTheWalk({L"A", L"B", L"C"}, step); };

  // SetName accepts a name already in use, so two nodes are now called A and B is free.
  Undoable([&] { b->SetName(L"A"); });
  EXPECT_EQ(ip->GetINodeByName(L"A"), a) << "the first of two";
  EXPECT_EQ(Unique(L"B"), MSTR(L"B"));
  check("renamed to a name another holds");
  // This rename is outside a hold. It is put back by hand below, so that the undo meets the names
  // as they were right after b's rename.
  a->SetName(L"C");
  EXPECT_EQ(ip->GetINodeByName(L"A"), b);
  check("the other renamed away");
  a->SetName(L"A");
  check("and back");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetINodeByName(L"B"), b);
  check("undone");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ip->GetINodeByName(L"B"), nullptr);
  check("redone");
}

TEST_F(NodeNameIndexTest, DeletionsCreationsAndTheirUndoFreeAndTakeNames) {
  std::vector<INode*> boxes;
  for (const wchar_t* name : {L"Box001", L"Box002", L"Box003", L"Box004"}) boxes.push_back(MakeNode(name));
  const auto check = [&](const char* step) {
    ExpectLookUpsMatchTheWalk({L"Box001", L"Box002", L"Box003", L"Box005", L"Other"}, step);
  };
  // Numbers 1 to 4 are taken, so the answer is 5.
  EXPECT_EQ(Unique(L"Box001"), MSTR(L"Box005"));

  Undoable([&] { ip->DeleteNode(boxes[1]); });
  // The lowest free number is given, so the gap left by Box002 is filled before 5 is used.
  EXPECT_EQ(Unique(L"Box001"), MSTR(L"Box002"));
  check("deleted");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Unique(L"Box001"), MSTR(L"Box005"));
  check("deletion undone");
  ASSERT_TRUE(theHold.Redo());
  // The search does not start at the number asked for: Box003 also leads to the free 2.
  EXPECT_EQ(Unique(L"Box003"), MSTR(L"Box002"));
  check("deletion redone");

  // With 2 still deleted, this frees 3 as well. The new Box002 then leaves 3 as the lowest free
  // number, and undoing its creation makes it 2 again.
  boxes[2]->SetName(L"Other");
  Undoable([&] { MakeNode(L"Box002"); });
  EXPECT_EQ(Unique(L"Box001"), MSTR(L"Box003"));
  check("created");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Unique(L"Box001"), MSTR(L"Box002"));
  check("creation undone");
  ASSERT_TRUE(theHold.Redo());
  check("creation redone");
}

TEST_F(NodeNameIndexTest, OfNodesSharingANameTheWalksFirstIsFoundWhereverTheyMove) {
  INode* t1 = MakeNode(L"T");
  INode* x = MakeNode(L"X");
  INode* y = MakeNode(L"Y");
  INode* t2 = MakeNode(L"T");
  const auto check = [&](INode* first, const char* step) {
    EXPECT_EQ(ip->GetINodeByName(L"T"), first) << step;
    ExpectLookUpsMatchTheWalk({L"T"}, step);
  };
  check(t1, "siblings");
  Undoable([&] { ip->DeleteNode(t1); });
  check(t2, "the first deleted");
  // A hole among the root's children, closed by the next question: the
  // first comes back into room made in front of the others.
  ip->DeleteNode(y);
  // Reading a child by position is the question that closes the hole, so it has to come before the
  // undo.
  ASSERT_EQ(Root()->GetChildNode(0), x);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(Root()->GetChildNode(0), t1);
  check(t1, "put back in front");
  t2->AttachChild(t1);
  check(t2, "the parent before its child");
  // The walk goes down a branch before it moves to the next sibling: t1 below x is met before t2,
  // although t2 is at the top level.
  x->AttachChild(t1);
  check(t1, "under an earlier branch");

  // A tree outside the scene's takes a node and its subtree out of reach.
  INode* root = Root();
  ASSERT_TRUE(root->AddNewXRefFile(IAssetManager::GetInstance()->GetAsset(L"PARK", kXRefAsset), FALSE, TRUE));
  // t1 hangs below x and leaves with it, though only x is moved.
  root->GetXRefTree(0)->AttachChild(x);
  check(t2, "a branch out of the scene's tree");
  t1->AttachChild(t2);
  check(nullptr, "both out of the scene's tree");
  EXPECT_EQ(Unique(L"T"), MSTR(L"T"));
  root->AttachChild(x);
  check(t1, "back in the scene's tree");
  // x and both T nodes have moved back by now, so deleting the outside tree must change no answer.
  EXPECT_TRUE(root->DeleteXRefFile(0));
  check(t1, "the outside tree deleted");
}

TEST_F(NodeNameIndexTest, NamesDifferingInCaseAreOneNameWhenCaseIsIgnored) {
  INode* lower = MakeNode(L"door");
  INode* upper = MakeNode(L"DOOR");
  MakeNode(L"Wall");
  const auto check = [&](INode* first, const char* step) {
    // No node is spelled Door, so only a look-up that ignores case can find one.
    EXPECT_EQ(ip->GetINodeByNameIgnoringCase(L"Door"), first) << step;
    ExpectLookUpsMatchTheWalk({L"door", L"DOOR", L"Door", L"wall"}, step);
  };
  EXPECT_EQ(ip->GetINodeByName(L"DOOR"), upper);
  check(lower, "the first of two");
  upper->AttachChild(lower);
  check(upper, "the other now first");
  Undoable([&] { upper->SetName(L"Gate"); });
  check(lower, "renamed away");
  ASSERT_TRUE(theHold.Undo());
  check(upper, "the rename undone");
  Undoable([&] { ip->DeleteNode(upper, FALSE); });
  check(lower, "deleted");
  ASSERT_TRUE(theHold.Undo());
  check(upper, "the deletion undone");
  // Two nodes now hold Wall. The renamed one is below upper, which stands before the older Wall,
  // so the walk and the look-up must both give the renamed one.
  lower->SetName(L"Wall");
  check(upper, "a second holder of another name");
}

TEST_F(NodeNameIndexTest, MergesOpensAndResetsRefillTheIndex) {
  INode* wall = MakeNode(L"Wall");
  MakeNode(L"Door001");
  ip->SaveToFile(file.wstring().c_str());
  const auto check = [&](const char* step) { ExpectLookUpsMatchTheWalk({L"Wall", L"Door001"}, step); };

  ip->MergeFromFile(file.wstring().c_str());
  // Merging keeps the names in the file, so Wall and Door001 are now each held twice, with the
  // merged pair last.
  ASSERT_EQ(Root()->NumberOfChildren(), 4);
  EXPECT_EQ(ip->GetINodeByName(L"Wall"), wall);
  check("merged");
  ip->DeleteNode(Root()->GetChildNode(1));
  EXPECT_EQ(Unique(L"Door001"), MSTR(L"Door002")) << "a merged node still holds the name";
  // The first deletion moved the merged Door001 from position 3 to 2.
  ip->DeleteNode(Root()->GetChildNode(2));
  EXPECT_EQ(Unique(L"Door001"), MSTR(L"Door001"));
  check("both deleted");

  ip->LoadFromFile(file.wstring().c_str());
  EXPECT_NE(ip->GetINodeByName(L"Door001"), nullptr);
  check("opened");
  ip->ResetScene();
  EXPECT_EQ(ip->GetINodeByName(L"Wall"), nullptr);
  EXPECT_EQ(Unique(L"Door001"), MSTR(L"Door001"));
  MakeNode(L"Door001");
  EXPECT_EQ(Unique(L"Door001"), MSTR(L"Door002")) << "the numbers of the scene after the reset";

  // The last node gone, the index is dropped and made again by the next
  // question: nodes that came and were renamed meanwhile are found.
  ip->DeleteNode(Root()->GetChildNode(0));
  INode* gate = MakeNode(L"Gate");
  ip->MergeFromFile(file.wstring().c_str());
  // Nothing has asked for a name since the last node was deleted, so the index has to pick up this
  // rename when it is made again. The node was created before the merge and so comes before the
  // merged Door001.
  gate->SetName(L"Door001");
  check("made again after the scene was empty");
  EXPECT_EQ(ip->GetINodeByName(L"Door001"), gate);
  EXPECT_EQ(Unique(L"Door001"), MSTR(L"Door002"));
}

} // namespace

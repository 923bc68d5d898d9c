// The undo soak: two references of the ten-node scene take a few thousand
// random local edits (rename, wire colour, material, hide, re-parent,
// modifier added or switched), undos, redos and reloads, drawn from a fixed
// seed. After every step: every merged node has exactly one record, of the
// helper that merged it; a loaded reference's records all hold their nodes;
// an undo gives back the scene as it was before the edit, a redo the scene
// after it; a reload keeps every edit and clears the undo buffer. Also the
// two faults it found, each on its own, and a record freed under its
// pending flag undo.
#include "plugin/faults/FaultFixture.h"

#include "objects/BendModifier.h"
#include "records/RefAnim.h"

#include <map>
#include <random>
#include <set>

using namespace kvfaults;

namespace {

constexpr unsigned kSeed = 20261213;
constexpr int kSteps = 3000;

class UndoSoakTest : public FaultFixture {
protected:
  void SetUp() override {
    FaultFixture::SetUp();
    UIService::Get().SetQuietMode(true);
  }

  // The scene's nodes that are no helper nodes, in tree order.
  static std::vector<INode*> MergedNodes() {
    std::vector<INode*> nodes;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      if (!dynamic_cast<KelvaronsHelper*>(node->GetObjectRef())) nodes.push_back(node);
      return true;
    });
    return nodes;
  }

  // What must hold after every step; answers the first thing that does not.
  static std::string BrokenInvariant(const std::vector<KelvaronsHelper*>& helpers) {
    std::map<INode*, RefNode*> recordOf;
    const Tab<KelvaronsHelper*>& listed = GetHelperList();
    if (listed.Count() != static_cast<int>(helpers.size())) return "the helper list changed";
    for (KelvaronsHelper* helper : helpers) {
      for (int i = 0; i < helper->refNodes.Count(); ++i) {
        RefNode* record = helper->refNodes[i];
        if (!record) continue;
        const std::string name = record->GetRecordName().ToUTF8();
        if (record->GetOwner() != helper) return "record " + name + " held by another helper";
        INode* node = record->GetNode();
        if (!node) {
          if (helper->loaded) return "record " + name + " of a loaded reference has no node";
          continue;
        }
        if (!helper->loaded) return "record " + name + " of an unloaded reference holds a node";
        if (!node->IsInScene()) return "record " + name + " holds a node out of the scene";
        if (!recordOf.emplace(node, record).second) return "two records on " + WStr(node->GetName()).ToUTF8();
      }
    }
    for (INode* node : MergedNodes()) {
      const auto found = recordOf.find(node);
      if (found == recordOf.end()) return "merged node " + WStr(node->GetName()).ToUTF8() + " has no record";
      if (FindRefNode(node) != found->second) return "node " + WStr(node->GetName()).ToUTF8() + " finds another record";
    }
    if (GetOperationState() != Idle) return "operation state left set";
    if (theHold.IsSuspended() || theHold.NestingLevel() != 0) return "undo left suspended or open";
    return "";
  }

  static KelvaronsHelper* OwnerOf(INode* node) {
    RefNode* record = FindRefNode(node);
    return record ? record->GetOwner() : nullptr;
  }

  // Whether node is top or below it.
  static bool IsWithin(INode* node, INode* top) {
    for (INode* n = node; n; n = n->GetParentNode())
      if (n == top) return true;
    return false;
  }

  // One random edit of node that certainly changes the scene; answers its name.
  static std::string Edit(INode* node, const std::vector<INode*>& nodes, std::mt19937& random, int step) {
    switch (random() % 7) {
    case 0:
      node->SetName((L"N" + std::to_wstring(step)).c_str());
      return "rename";
    case 1:
      node->SetWireColor((node->GetWireColor() + 1 + random() % 0xFFFF) & 0xFFFFFF);
      return "wire colour";
    case 2: {
      node->SetMtl(Material((L"M" + std::to_wstring(step)).c_str()));
      return "material";
    }
    case 3:
      node->Hide(node->IsHidden() ? FALSE : TRUE);
      return "hide";
    case 4: {
      INode* root = GetCOREInterface()->GetRootNode();
      std::vector<INode*> parents{root};
      // Within the node's own reference: a link across references is no
      // edit of one reference.
      for (INode* other : nodes)
        if (!IsWithin(other, node) && OwnerOf(other) == OwnerOf(node)) parents.push_back(other);
      std::erase(parents, node->GetParentNode());
      if (parents.empty()) return "";
      parents[random() % parents.size()]->AttachChild(node, 1);
      return "re-parent";
    }
    case 5:
      GetCOREInterface()->AddModifier(*node, *new TaperModifier());
      return "modifier added";
    default: {
      auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
      if (!derived || derived->NumModifiers() == 0) return "";
      Modifier* mod = derived->GetModifier(static_cast<int>(random() % derived->NumModifiers()));
      if (mod->IsEnabled()) mod->DisableMod();
      else mod->EnableMod();
      return "modifier switched";
    }
    }
  }
};

// What the soak first tripped over, one by one: a second edit of a property
// taken back by undo leaves the first edit in the scene, and the reload
// must keep that one, not the undone one.
TEST_F(UndoSoakTest, EditUndoneBackToAnEarlierEditSurvivesAReload) {
  auto bend = [] { return dynamic_cast<IDerivedObject*>(Node(L"Wall")->GetObjectRef())->GetModifier(0); };
  struct Row {
    const char* what;
    std::function<void()> edit;
  };
  const Row rows[] = {
      {"rename", [] { Node(L"Door") ? Node(L"Door")->SetName(L"FrontDoor") : Node(L"FrontDoor")->SetName(L"BackDoor"); }},
      {"hide", [] { Node(L"Tree")->Hide(Node(L"Tree")->IsHidden() ? FALSE : TRUE); }},
      {"wire colour", [] { Node(L"Roof")->SetWireColor(Node(L"Roof")->GetWireColor() + 1); }},
      {"modifier switch", [&] { bend()->IsEnabled() ? bend()->DisableMod() : bend()->EnableMod(); }},
  };
  KelvaronsHelper* helper = NewHelper(SaveTenNodes());
  ASSERT_TRUE(LoadReference(helper));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (int edit = 0; edit < 2; ++edit) {
      theHold.Begin();
      row.edit();
      theHold.Accept(L"edit");
    }
    ASSERT_TRUE(theHold.Undo());
    const std::vector<std::string> firstEdit = SceneLines();
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Difference(SceneLines(), firstEdit), Difference(firstEdit, SceneLines()));
  }
}

// Links the user made between merged nodes that reverse the file's order
// (House under its own child Porch, once Porch was moved out) come back in
// full, whichever record is matched first.
TEST_F(UndoSoakTest, LinksAgainstTheFilesHierarchySurviveAReload) {
  KelvaronsHelper* helper = NewHelper(SaveTenNodes());
  ASSERT_TRUE(LoadReference(helper));
  Node(L"Tree")->AttachChild(Node(L"Porch"), 1);
  Node(L"Porch")->AttachChild(Node(L"House"), 1);
  Node(L"Door")->AttachChild(Node(L"Tree"), 1);
  const std::vector<std::string> linked = SceneLines();
  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(Difference(SceneLines(), linked), Difference(linked, SceneLines()));
}

// A record freed while the undo of one of its flags is still on the stack
// (freed with the hold off, which keeps no undo of that): the undo and redo
// that follow must not write into the freed record. One row per flag width.
TEST_F(UndoSoakTest, UndoOfAFreedRecordsFlagWritesNothing) {
  struct Row {
    const char* what;
    // A local edit that sets an undoable flag; answers the record.
    std::function<Animatable*(KelvaronsHelper*)> edit;
    // Frees the record, outside a hold.
    std::function<void(KelvaronsHelper*, Animatable*)> free;
  };
  const Row rows[] = {
      {"node record: the renamed node is deleted",
       [](KelvaronsHelper*) -> Animatable* {
         Node(L"Door")->SetName(L"FrontDoor");
         return FindRefNode(Node(L"FrontDoor"));
       },
       [](KelvaronsHelper*, Animatable*) { GetCOREInterface()->DeleteNode(Node(L"FrontDoor")); }},
      {"material record: the reference lets go of it",
       [](KelvaronsHelper* helper) -> Animatable* {
         Node(L"Door")->GetMtl()->SetName(L"Clay");
         for (int i = 0; i < helper->refMaterials.Count(); ++i)
           if (helper->refMaterials[i] && helper->refMaterials[i]->GetName() == MSTR(L"Brick")) return helper->refMaterials[i];
         return nullptr;
       },
       [](KelvaronsHelper* helper, Animatable* record) {
         for (int i = 0; i < helper->NumRefs(); ++i)
           if (helper->GetReference(i) == record) helper->DeleteReference(i);
       }},
      {"animation record: the modifier's node is deleted",
       [](KelvaronsHelper*) -> Animatable* {
         Modifier* bend = dynamic_cast<IDerivedObject*>(Node(L"Wall")->GetObjectRef())->GetModifier(0);
         bend->GetParamBlock(0)->SetValue(BendModifier::kAngle, 0, 75.0f);
         Tab<RefAnim*> records;
         FindRefAnimsOf(bend->GetParamBlock(0), records);
         if (records.Count() == 0) FindRefAnimsOf(bend, records);
         return records.Count() > 0 ? records[0] : nullptr;
       },
       [](KelvaronsHelper*, Animatable*) { GetCOREInterface()->DeleteNode(Node(L"Wall")); }},
  };
  const std::wstring source = SaveTenNodes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    theHold.ClearUndoBuffer();
    theHold.Begin();
    Animatable* record = row.edit(helper);
    theHold.Accept(L"edit");
    ASSERT_NE(record, nullptr);
    const AnimHandle handle = Animatable::GetHandleByAnim(record);

    row.free(helper, record);
    ASSERT_EQ(Animatable::GetAnimByHandle(handle), nullptr) << "the row must free the record";
    ASSERT_EQ(theHold.UndoCount(), 1) << "the row must keep the edit's undo";
    EXPECT_TRUE(theHold.Undo());
    EXPECT_TRUE(theHold.Redo());
    theHold.ClearUndoBuffer();
    ResetAll();
  }
}

TEST_F(UndoSoakTest, RandomEditsUndosRedosAndReloadsKeepRecordsAndUndoExact) {
  const std::wstring first = SaveTenNodes("first.kvs");
  const std::wstring second = SaveTenNodes("second.kvs");
  const std::vector<KelvaronsHelper*> helpers{NewHelper(first, L"First_Ref"), NewHelper(second, L"Second_Ref")};
  for (KelvaronsHelper* helper : helpers) ASSERT_TRUE(LoadReference(helper));
  theHold.ClearUndoBuffer();
  ASSERT_EQ(BrokenInvariant(helpers), "");

  std::mt19937 random(kSeed);
  // The scenes since the last reload: history[at] is the scene now.
  std::vector<std::vector<std::string>> history{SceneLines()};
  std::size_t at = 0;
  std::map<std::string, int> done;
  for (int step = 0; step < kSteps; ++step) {
    std::string action;
    const unsigned draw = random() % 100;
    if (draw < 55) {
      const std::vector<INode*> nodes = MergedNodes();
      INode* node = nodes[random() % nodes.size()];
      theHold.Begin();
      action = Edit(node, nodes, random, step);
      theHold.Accept(L"edit");
      if (action.empty()) continue;
      history.resize(at + 1);
      history.push_back(SceneLines());
      ++at;
    } else if (draw < 80) {
      if (at == 0) continue;
      action = "undo";
      ASSERT_TRUE(theHold.Undo()) << "step " << step;
      --at;
      const std::vector<std::string> now = SceneLines();
      ASSERT_EQ(Difference(now, history[at]), Difference(history[at], now))
          << "step " << step << ": the undo must give back the scene before the edit";
    } else if (draw < 97) {
      if (at + 1 >= history.size()) continue;
      action = "redo";
      ASSERT_TRUE(theHold.Redo()) << "step " << step;
      ++at;
      const std::vector<std::string> now = SceneLines();
      ASSERT_EQ(Difference(now, history[at]), Difference(history[at], now))
          << "step " << step << ": the redo must give back the scene after the edit";
    } else {
      action = "reload";
      const std::vector<std::string> before = SceneLines();
      KelvaronsHelper* reloaded = helpers[random() % helpers.size()];
      ASSERT_EQ(reloaded->Reload(), 1) << "step " << step;
      const std::vector<std::string> after = SceneLines();
      ASSERT_EQ(Difference(after, before), Difference(before, after)) << "step " << step << ": a reload keeps every local edit";
      history.assign(1, after);
      at = 0;
    }
    ++done[action];
    ASSERT_EQ(theHold.UndoCount(), static_cast<int>(at)) << "step " << step << " (" << action << ")";
    const std::string broken = BrokenInvariant(helpers);
    ASSERT_EQ(broken, "") << "step " << step << " (" << action << ")";
  }
  for (const char* action : {"rename", "wire colour", "material", "hide", "re-parent", "modifier added",
                             "modifier switched", "undo", "redo", "reload"})
    EXPECT_GT(done[action], 0) << action << " never ran";
}

} // namespace

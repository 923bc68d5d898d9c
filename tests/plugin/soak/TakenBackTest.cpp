// What the user took back stays taken back, and what the user kept stays
// kept: local edits made and undone in script undo steps on the ten-node
// reference, each reloaded as it stands and after another edit of the same
// thing; a sub-material renamed locally beside an edit of its multi/sub
// material, in both orders of the scene file.
#include "plugin/faults/FaultFixture.h"

#include "mtl/MultiMtl.h"
#include "script/ScriptEngine.h"
#include "script/ScriptError.h"

using namespace kvfaults;

namespace {

class TakenBackTest : public FaultFixture {
protected:
  void SetUp() override {
    FaultFixture::SetUp();
    UIService::Get().SetQuietMode(true);
  }

  // Runs script text as the script runner does, idle after each expression.
  static void Run(const std::wstring& text) {
    try {
      ScriptEngine::Run(text, true);
    } catch (const ScriptError& e) {
      FAIL() << WStr(e.FullText()).ToUTF8() << "\nin: " << WStr(text).ToUTF8();
    }
  }

  // The scene lines of the faults' fixture, with what they leave out and
  // these edits touch: frozen, box mode, renderable, the group flags and
  // every material's name.
  static std::vector<std::string> Scene() {
    std::vector<std::string> lines = SceneLines();
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      std::string line = WStr(node->GetName()).ToUTF8() + " frozen=" + std::to_string(node->IsFrozen()) +
                         " box=" + std::to_string(node->GetBoxMode()) +
                         " renderable=" + std::to_string(node->Renderable()) + " group=" + std::to_string(node->IsGroupHead()) + std::to_string(node->IsGroupMember());
      if (auto* multi = dynamic_cast<MultiMtl*>(node->GetMtl()))
        for (int i = 0; i < multi->NumSubMtls(); ++i)
          if (Mtl* sub = multi->GetSubMtl(i)) line += " sub=" + sub->GetName().ToUTF8();
      lines.push_back(line);
      return true;
    });
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  static void ExpectSameScene(const std::vector<std::string>& now, const std::vector<std::string>& expected) {
    EXPECT_EQ(Difference(now, expected), std::vector<std::string>{}) << "in the scene, not expected";
    EXPECT_EQ(Difference(expected, now), std::vector<std::string>{}) << "expected, not in the scene";
  }
};

// Each edit made and undone, then reloaded: the scene is the one before
// the edit. Made, undone, the same thing edited otherwise, reloaded: the
// other edit is kept and the undone one does not come back. Both twice, so
// that the records' second collect starts from what the first re-applied.
TEST_F(TakenBackTest, AnUndoneEditStaysUndoneThroughReloads) {
  struct Row {
    const char* what;
    const wchar_t* edit;
    const wchar_t* other;
    // An edit of the same thing kept before the row's edit, or null.
    const wchar_t* kept = nullptr;
  };
  const Row rows[] = {
      {"node rename", L"$Door.name = \"FrontDoor\"", L"$Door.name = \"BackDoor\""},
      {"wire colour", L"$Wall.wirecolor = color 255 0 0", L"$Wall.wirecolor = color 0 0 255"},
      {"hidden", L"$Tree.isHidden = true", L"$Tree.isFrozen = true"},
      {"frozen", L"$Ground.isFrozen = true", L"$Ground.isHidden = true"},
      {"hidden made again", L"$Tree.isHidden = true", L"$Tree.isHidden = true"},
      {"frozen made again", L"$Ground.isFrozen = true", L"$Ground.isFrozen = true"},
      {"box mode made again", L"$Tree.boxMode = true", L"$Tree.boxMode = true"},
      {"renderable cleared again", L"$Ground.renderable = false", L"$Ground.renderable = false"},
      {"modifier switch", L"$Wall.modifiers[1].enabled = false", L"$Wall.modifiers[1].name = \"Curve\""},
      {"node material", L"$Roof.material = standardMaterial name:\"Slate\"", L"$Roof.material = undefined"},
      {"material rename", L"$Door.material.name = \"Clay\"", L"$Door.material.name = \"Mud\""},
      {"group made", L"group #($Porch, $Roof)", L"$Porch.wirecolor = color 0 255 0"},
      {"material renamed again", L"$Door.material.name = \"Mud\"", L"$Door.material.name = \"Stone\"",
       L"$Door.material.name = \"Clay\""},
      {"node material changed again", L"$Roof.material = standardMaterial name:\"Slate\"", L"$Roof.material = undefined",
       L"$Roof.material = standardMaterial name:\"Shingle\""},
  };
  const std::wstring source = SaveTenNodes();
  for (const bool otherEdit : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.what << (otherEdit ? ", then another edit" : ""));
      KelvaronsHelper* helper = NewHelper(source);
      ASSERT_TRUE(LoadReference(helper));
      if (row.kept) Run(std::wstring(L"undo on (") + row.kept + L")");
      const std::vector<std::string> before = Scene();
      Run(std::wstring(L"undo on (") + row.edit + L")");
      ASSERT_NE(Scene(), before) << "the row's edit must change the scene";
      Run(L"max undo");
      ExpectSameScene(Scene(), before);
      if (otherEdit) Run(std::wstring(L"undo on (") + row.other + L")");
      const std::vector<std::string> expected = Scene();
      for (int reload = 0; reload < 2; ++reload) {
        ASSERT_EQ(helper->Reload(), 1);
        ExpectSameScene(Scene(), expected);
      }
      ResetAll();
    }
  }
}

// A sub-material that is also a node's own material, renamed locally, with
// a slot of its multi/sub material switched off: the local name is there
// after each reload, on the one sub-material, whichever node the scene file
// holds first.
TEST_F(TakenBackTest, ASubMaterialsLocalNameSurvivesAnEditOfItsMultiMaterial) {
  for (const bool multiFirst : {true, false}) {
    SCOPED_TRACE(multiFirst ? "the multi/sub material's node first" : "the sub-material's node first");
    auto* multi = new MultiMtl(FALSE, 2);
    multi->SetName(L"Multi");
    Mtl* sub = multi->GetSubMtl(0);
    sub->SetName(L"Sub");
    for (const bool makeMulti : {multiFirst, !multiFirst}) {
      if (makeMulti) Box(L"Holder")->SetMtl(multi);
      else Box(L"Own")->SetMtl(sub);
    }
    const std::wstring source = PathOf(multiFirst ? "multi_first.kvs" : "sub_first.kvs");
    GetCOREInterface()->SaveToFile(source.c_str());
    ResetAll();

    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    Run(L"undo on ($Own.material.name = \"LocalSub\")");
    auto* merged = dynamic_cast<MultiMtl*>(Node(L"Holder")->GetMtl());
    ASSERT_NE(merged, nullptr);
    merged->GetParamBlock(0)->SetValue(MultiMtl::kMapEnabled, 0, FALSE, 1);
    const std::vector<std::string> edited = Scene();
    for (int reload = 0; reload < 2; ++reload) {
      ASSERT_EQ(helper->Reload(), 1);
      ExpectSameScene(Scene(), edited);
      merged = dynamic_cast<MultiMtl*>(Node(L"Holder")->GetMtl());
      ASSERT_NE(merged, nullptr);
      EXPECT_EQ(merged->GetSubMtl(0), Node(L"Own")->GetMtl()) << "one sub-material, the node's own";
    }
    ResetAll();
  }
}

} // namespace

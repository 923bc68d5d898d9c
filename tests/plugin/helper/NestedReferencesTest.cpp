// Files that hold references of their own, loaded end to end: each nested
// reference is merged for good into the outer one, whose records then cover
// its nodes. A file whose reference points back at itself, or two files that
// reference each other, load with the cycle broken where it closes and one
// circular-dependency message; a reload does the same again.
#include "LoadFixture.h"

#include "entry/PluginEntry.h"
#include "helper/HelperLists.h"
#include "util/SceneQueries.h"

#include <algorithm>
#include <tuple>

namespace {

using Names = std::vector<std::wstring>;

class NestedReferencesTest : public InitializedLoadFixture {
protected:
  // Writes file holding one box and, when refersTo is given, an unloaded
  // reference to that file; the scene is empty afterwards.
  std::wstring SaveFile(const char* file, const MCHAR* box, const char* refersTo) {
    Box(box);
    if (refersTo) NewHelper(PathOf(refersTo), L"Nested_Ref");
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }

  static Names SortedNodeNames() {
    Names names = NodeNames();
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::wstring> MessageTexts() {
    std::vector<std::wstring> texts;
    for (const UIRecord& record : UIService::Get().Records())
      if (record.kind == UIRecord::Kind::MessageBox) texts.push_back(record.text);
    return texts;
  }
};

struct NestedRow {
  const char* name;
  // Files written in order: name, box, the file it references (or null).
  std::vector<std::tuple<const char*, const MCHAR*, const char*>> files;
  Names nodes;              // after the load, sorted
  const char* circularFile; // named by the one message, or null for none
};

TEST_F(NestedReferencesTest, NestedReferencesAreMergedForGoodAndCyclesBrokenOnce) {
  const std::vector<NestedRow> rows = {
      {"nested reference", {{"c.kvs", L"CBox", nullptr}, {"a.kvs", L"ABox", "c.kvs"}},
       {L"ABox", L"CBox", L"Outer_Ref"}, nullptr},
      {"file referencing itself", {{"a.kvs", L"ABox", "a.kvs"}}, {L"ABox", L"Outer_Ref"}, "a.kvs"},
      {"files referencing each other",
       {{"a.kvs", L"ABox", "b.kvs"}, {"b.kvs", L"BBox", "a.kvs"}},
       {L"ABox", L"BBox", L"Outer_Ref"},
       "a.kvs"},
  };
  for (const NestedRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    std::error_code ignored;
    for (const char* file : {"a.kvs", "b.kvs", "c.kvs"}) std::filesystem::remove(PathOf(file), ignored);
    for (const auto& [file, box, refersTo] : row.files) SaveFile(file, box, refersTo);
    UIService::Get().SetQuietMode(false);
    UIService::Get().ClearRecords();

    KelvaronsHelper* outer = NewHelper(PathOf("a.kvs"), L"Outer_Ref");
    for (const char* pass : {"load", "reload"}) {
      SCOPED_TRACE(pass);
      UIService::Get().ClearRecords();
      ASSERT_EQ(std::string(pass) == "load" ? LoadReference(outer) : outer->Reload(), TRUE);
      EXPECT_EQ(SortedNodeNames(), row.nodes);
      ASSERT_EQ(GetHelperNodes().Count(), 1) << "every nested helper node is gone";
      EXPECT_EQ(GetHelperNodes()[0], Node(L"Outer_Ref"));
      EXPECT_EQ(outer->refNodes.Count(), static_cast<int>(row.nodes.size()) - 1);
      for (const std::wstring& name : row.nodes) {
        if (name == L"Outer_Ref") continue;
        RefNode* record = FindRefNode(Node(name.c_str()));
        ASSERT_NE(record, nullptr) << WStr(name).ToUTF8();
        EXPECT_EQ(record->GetOwner(), outer);
      }
      const std::vector<std::wstring> messages = MessageTexts();
      if (row.circularFile) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], L"There is a circular scene dependency. The Kelvaron file " + PathOf(row.circularFile) +
                                   L" was not loaded.");
      } else {
        EXPECT_TRUE(messages.empty());
      }
      EXPECT_EQ(GetOperationState(), Idle);
      EXPECT_EQ(GetHelperList().Count(), 1) << "no nested helper outlives its node";
    }
    UIService::Get().SetQuietMode(true);
  }
}

// The load counts on a nested reference's merge for good throwing when it
// fails: the load then fails as a whole, reports it and leaves nothing of
// the file behind.
TEST_F(NestedReferencesTest, FailedMergeOfANestedReferenceFailsTheLoad) {
  SaveFile("c.kvs", L"CBox", nullptr);
  SaveFile("a.kvs", L"ABox", "c.kvs");
  Box(L"Shed");
  KelvaronsHelper* outer = NewHelper(PathOf("a.kvs"), L"Outer_Ref");
  struct Thrower {
    static void OnDelete(void*, NotifyInfo* info) {
      auto* node = static_cast<INode*>(info->callParam);
      if (GetOperationState() == MergingForGood && dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()))
        throw MAXException(L"helper node deletion failed", 0);
    }
  };
  UIService::Get().SetQuietMode(false);
  RegisterNotification(Thrower::OnDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  const BOOL loaded = LoadReference(outer);
  UnRegisterNotification(Thrower::OnDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  UIService::Get().SetQuietMode(true);

  EXPECT_FALSE(loaded);
  EXPECT_EQ(outer->loaded, 0);
  EXPECT_EQ(SortedNodeNames(), (Names{L"Outer_Ref", L"Shed"}));
  EXPECT_EQ(GetHelperList().Count(), 1);
  EXPECT_EQ(GetOperationState(), Idle);
  bool reported = false;
  for (const UIRecord& record : UIService::Get().Records())
    for (const auto& [id, text] : record.controlTexts)
      reported = reported || text.find(L"Error Loading Reference") != std::wstring::npos;
  EXPECT_TRUE(reported);
}

} // namespace

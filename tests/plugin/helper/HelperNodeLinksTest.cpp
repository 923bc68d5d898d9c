// Links between a reference's helper node and its own merged nodes: a merged
// node linked under the helper node, or the helper node under a merged node.
// The node record that learns such a link cannot reference the helper node
// without closing a reference cycle (helper node -> helper -> record ->
// helper node); it keeps the link without one, so the scene saves, opens
// again and keeps the link through reloads. A file written while records
// still referenced such links opens with the links kept.
#include "LoadFixture.h"

#include <map>

namespace {

using Placements = std::map<std::wstring, std::pair<std::wstring, Point3>>;

class HelperNodeLinksTest : public InitializedLoadFixture {
protected:
  // Every node: its parent's name ("" for the root) and where it stands.
  static Placements Placed() {
    Placements placed;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      INode* parent = node->GetParentNode();
      placed[node->GetName()] = {parent && !parent->IsRootNode() ? parent->GetName() : L"",
                                 node->GetNodeTM(0).GetTrans()};
      return true;
    });
    return placed;
  }
  // The nodes with their parents; with positions, where they stand too.
  static void ExpectPlaced(const Placements& expected, bool positions) {
    const Placements now = Placed();
    ASSERT_EQ(now.size(), expected.size());
    for (const auto& [name, where] : expected) {
      SCOPED_TRACE(WStr(name).ToUTF8());
      ASSERT_EQ(now.count(name), 1u);
      EXPECT_EQ(now.at(name).first, where.first);
      if (positions) {
        EXPECT_LT((now.at(name).second - where.second).Length(), 1e-3f);
      }
    }
  }
  static Matrix3 At(float x, float y, float z) {
    Matrix3 tm;
    tm.SetTrans(Point3(x, y, z));
    return tm;
  }
  static KelvaronsHelper* HelperOf(const MCHAR* nodeName) {
    INode* node = Node(nodeName);
    return node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
  }
  // Saves the scene to path and opens it again.
  static void SaveAndReopen(const std::wstring& path) {
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    GetCOREInterface()->LoadFromFile(path.c_str());
  }
};

TEST_F(HelperNodeLinksTest, ALinkThroughTheHelperNodeSurvivesSaveReopenAndReload) {
  for (const bool helperUnderNode : {false, true}) {
    for (const bool persist : {false, true}) {
      SCOPED_TRACE(testing::Message() << (helperUnderNode ? "helper node under Wall" : "Ground under the helper node")
                                      << (persist ? ", persistent" : ", not persistent"));
      ResetAll();
      KelvaronsHelper* helper = NewHelper(SaveSource());
      helper->pblock->SetValue(PB_PERSIST_REF, 0, persist ? TRUE : FALSE);
      ASSERT_TRUE(LoadReference(helper));
      INode* helperNode = Node(L"House_Ref");
      helperNode->SetNodeTM(0, At(0.0f, 0.0f, 30.0f));
      if (helperUnderNode) Node(L"Wall")->AttachChild(helperNode);
      else helperNode->AttachChild(Node(L"Ground"));
      const Placements linked = Placed();
      ASSERT_EQ(linked.at(helperUnderNode ? L"House_Ref" : L"Ground").first, helperUnderNode ? L"Wall" : L"House_Ref");

      const std::wstring scene = PathOf("scene.kvs");
      ASSERT_NO_THROW(SaveAndReopen(scene));
      ExpectPlaced(linked, false);
      ASSERT_NE(HelperOf(L"House_Ref"), nullptr);
      EXPECT_EQ(HelperOf(L"House_Ref")->Reload(), 1);
      ExpectPlaced(linked, false);
      ASSERT_NO_THROW(SaveAndReopen(scene));
      ExpectPlaced(linked, false);
      EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";
    }
  }
}

// The stored file: Lid under the helper node, the helper node under Crate,
// and both records referencing the helper node. It opens with the cycles
// broken at the records and the links kept; a reload of fresh content puts
// the links back, and the scene saves and opens again.
TEST_F(HelperNodeLinksTest, AFileWhoseRecordsReferenceTheHelperNodeOpensWithTheLinks) {
  // The reference's source as it was, for the reload below.
  Box(L"Crate")->SetNodeTM(0, At(100.0f, 0.0f, 0.0f));
  Box(L"Lid")->SetNodeTM(0, At(0.0f, 50.0f, 0.0f));
  const std::wstring source = PathOf("kvlinks_source.kvs");
  GetCOREInterface()->SaveToFile(source.c_str());
  ResetAll();

  const std::wstring stored = PathOf("stored.kvs");
  std::filesystem::copy_file(std::filesystem::path(KV_SCENES_DATA_DIR) / "helper-node-links.kvs", stored);
  ASSERT_NO_THROW(GetCOREInterface()->LoadFromFile(stored.c_str()));
  const Placements expected = {{L"Crate", {L"", Point3(100.0f, 0.0f, 0.0f)}},
                               {L"kvlinks_source", {L"Crate", Point3(0.0f, 0.0f, 30.0f)}},
                               {L"Lid", {L"kvlinks_source", Point3(0.0f, 50.0f, 0.0f)}}};
  ExpectPlaced(expected, true);

  KelvaronsHelper* helper = HelperOf(L"kvlinks_source");
  ASSERT_NE(helper, nullptr);
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_FILE_NAME, 0, source.c_str());
  helper->accessorEnabled = 1;
  EXPECT_EQ(helper->Reload(), 1);
  ExpectPlaced(expected, false);
  ASSERT_NO_THROW(SaveAndReopen(PathOf("scene.kvs")));
  ExpectPlaced(expected, false);
  EXPECT_TRUE(UIService::Get().Records().empty()) << "no error may be reported";
}

} // namespace

// Saving a reference's nodes to a file of their own end to end: the saved
// file is referenced again in an empty scene and must hold the reference's
// content with the user's edits under the bare names; the prefix is back
// afterwards, also when the host's save fails. A save that would replace a
// file with less than the reference holds is refused, and a failed write
// leaves the file it was to replace as it was.
#include "LoadFixture.h"

#include "fault/FaultInjection.h"
#include "objects/LightObject.h"

#include <fstream>
#include <functional>
#include <set>
#include <iterator>
#include <sstream>

namespace {

using Names = std::vector<std::wstring>;

constexpr DWORD kRed = 0x0000FF;
constexpr DWORD kGreen = 0x00FF00;

class SaveReferenceTest : public InitializedLoadFixture {
protected:
  // One line per node of the reference: name, parent, material, layer and
  // wire colour.
  static std::vector<std::string> Content(KelvaronsHelper* helper) {
    std::vector<std::string> lines;
    for (RefNode* record : helper->refNodes) {
      INode* node = record ? record->GetNode() : nullptr;
      if (!node) continue;
      INode* parent = node->GetParentNode();
      std::ostringstream line;
      line << WStr(node->GetName()).ToUTF8() << " parent="
           << (parent && !parent->IsRootNode() ? WStr(parent->GetName()).ToUTF8() : "")
           << " mtl=" << (node->GetMtl() ? node->GetMtl()->GetName().ToUTF8() : "")
           << " layer=" << (node->GetLayer() ? WStr(node->GetLayer()->GetName()).ToUTF8() : "")
           << " wire=" << node->GetWireColor();
      lines.push_back(line.str());
    }
    return lines;
  }
  static std::string Bytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::set<std::filesystem::path> FolderFiles() const {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) files.insert(entry.path());
    return files;
  }
  static void SetPrefix(KelvaronsHelper* helper, BOOL on) { helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, on); }
  // The "Reference Error" dialogs shown, with all their texts.
  static std::vector<std::wstring> ErrorDialogs() {
    std::vector<std::wstring> texts;
    for (const UIRecord& r : UIService::Get().Records()) {
      if (r.kind != UIRecord::Kind::Dialog || r.caption != L"Reference Error") continue;
      std::wstring text;
      for (const auto& [id, control] : r.controlTexts) text += control + L"\n";
      texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(SaveReferenceTest, SaveAsWritesTheContentWithBareNamesAndKeepsThePrefix) {
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  Node(L"Wall")->SetWireColor(kRed);
  Node(L"Ground")->SetMtl(Material(L"Grass"));
  const std::vector<std::string> bare = Content(helper);
  SetPrefix(helper, TRUE);
  const Names prefixed = NodeNames();
  ASSERT_EQ(prefixed[1], L"House_Ref_House");
  const int undoCount = theHold.UndoCount();

  const std::wstring saved = PathOf("saved.kvs");
  theHold.Begin();
  EXPECT_EQ(helper->SaveAs(saved.c_str()), 1);
  theHold.Accept(L"Save As");
  EXPECT_EQ(NodeNames(), prefixed);
  EXPECT_EQ(helper->GetParamInt(PB_USE_NAME_PREFIX), 1);
  EXPECT_EQ(helper->namePrefixCache, 1);
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_EQ(theHold.UndoCount(), undoCount) << "saving is not an edit";

  ResetAll();
  KelvaronsHelper* copy = NewHelper(saved, L"Saved_Ref");
  ASSERT_TRUE(LoadReference(copy));
  EXPECT_EQ(Content(copy), bare);
  EXPECT_EQ(NodeNames(), (Names{L"Saved_Ref", L"House", L"Wall", L"Door", L"Ground"})) << "only the nodes are saved";
}

// Overwrite writes the file the viewport shows: here the proxy, which is
// the reference's own loaded file.
TEST_F(SaveReferenceTest, OverwriteWithTheProxyInTheViewportWritesTheProxyFile) {
  const std::wstring source = SaveSource();
  const std::wstring proxy = SaveSource("proxy.kvs");
  const std::string sourceBytes = Bytes(source);
  KelvaronsHelper* helper = NewHelper(source);
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, proxy.c_str());
  helper->pblock->SetValue(PB_USE_PROXY_IN_VIEWPORT, 0, TRUE);
  helper->accessorEnabled = 1;
  ASSERT_TRUE(LoadReference(helper));
  Node(L"Ground")->SetWireColor(kGreen);

  EXPECT_EQ(helper->Overwrite(), 1);
  EXPECT_EQ(Bytes(source), sourceBytes) << "the main file is untouched";
  EXPECT_EQ(helper->Reload(), 1);
  EXPECT_EQ(Node(L"Ground")->GetWireColor(), kGreen);

  ResetAll();
  KelvaronsHelper* fresh = NewHelper(proxy, L"Proxy_Ref");
  ASSERT_TRUE(LoadReference(fresh));
  EXPECT_EQ(Node(L"Ground")->GetWireColor(), kGreen);
}

TEST_F(SaveReferenceTest, AFailedSaveIsReportedAndLeavesNamesAndPrefixAsTheyWere) {
  UIService::Get().SetQuietMode(false);
  const std::wstring source = SaveSource();
  KelvaronsHelper* helper = NewHelper(source);
  ASSERT_TRUE(LoadReference(helper));
  SetPrefix(helper, TRUE);
  const Names prefixed = NodeNames();
  UIService::Get().ClearRecords();

  const std::wstring target = PathOf("missing/saved.kvs");
  EXPECT_EQ(helper->SaveAs(target.c_str()), 0);
  EXPECT_EQ(NodeNames(), prefixed);
  EXPECT_EQ(helper->GetParamInt(PB_USE_NAME_PREFIX), 1);
  EXPECT_EQ(helper->namePrefixCache, 1);
  EXPECT_EQ(GetOperationState(), Idle);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target).parent_path()));
  const std::vector<std::wstring> dialogs = ErrorDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find(L"Error Saving Reference"), std::wstring::npos) << WStr(dialogs[0].c_str()).ToUTF8();
  EXPECT_NE(dialogs[0].find(L"missing/saved.kvs"), std::wstring::npos) << WStr(dialogs[0].c_str()).ToUTF8();
}

// What a file holds is never replaced by less: an unloaded reference (with
// nothing in the scene, or with the stand-in an unload keeps for a node a
// local light excludes) and a loaded one that holds a stand-in are refused,
// and a write that fails half way changes nothing. Each time both the
// reference's own source (overwrite) and another scene file (save-as onto
// it) keep every byte, and no file is left beside them.
TEST_F(SaveReferenceTest, ASaveThatWouldLoseContentIsRefusedAndFilesKeepEveryByte) {
  const auto excludeGround = [] {
    INode* light = GetCOREInterface()->CreateObjectNode(GetCOREInterface()->CreateLightObject(OMNI_LIGHT));
    light->SetName(L"Spot");
    dynamic_cast<LightObject*>(light->GetObjectRef())->GetExclList()->AddNode(Node(L"Ground"));
  };
  struct Row {
    const char* name;
    std::function<void(KelvaronsHelper*)> prepare; // on the loaded reference
    bool failingWrite;
    const wchar_t* reason;
  };
  std::wstring lost; // the source without Ground
  const Row rows[] = {
      {"unloaded", [](KelvaronsHelper* helper) { helper->Unload(); }, false, L"the reference is not loaded"},
      {"unloaded, a stand-in for a node a light excludes",
       [&](KelvaronsHelper* helper) {
         excludeGround();
         helper->Unload();
         ASSERT_NE(Node(L"Ground"), nullptr);
       },
       false, L"the reference is not loaded"},
      {"loaded, a stand-in for a node its file lost",
       [&](KelvaronsHelper* helper) {
         excludeGround();
         helper->Unload();
         std::filesystem::copy_file(lost, helper->GetActiveFilePath().str(),
                                    std::filesystem::copy_options::overwrite_existing);
         ASSERT_TRUE(LoadReference(helper));
         ASSERT_NE(Node(L"Ground"), nullptr);
       },
       false, L"the reference holds stand-ins for Ground"},
      {"a write that fails half way", [](KelvaronsHelper*) {}, true, L"Injected fault"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    const std::wstring other = SaveSource("other.kvs");
    lost = SaveSource("lost.kvs");
    GetCOREInterface()->LoadFromFile(lost.c_str());
    GetCOREInterface()->DeleteNode(Node(L"Ground"), FALSE);
    GetCOREInterface()->SaveToFile(lost.c_str());
    ResetAll();
    const std::wstring source = SaveSource();
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    Node(L"Wall")->SetWireColor(kRed);
    ASSERT_NO_FATAL_FAILURE(row.prepare(helper));
    const std::string sourceBytes = Bytes(source);
    const std::string otherBytes = Bytes(other);
    const auto files = FolderFiles();
    UIService::Get().SetQuietMode(false);
    UIService::Get().ClearRecords();

    const auto armFailingWrite = [&] {
      if (row.failingWrite) FaultInjection::Arm(FaultInjection::Site::SceneWriter, 2, FaultInjection::Kind::HostException);
    };
    armFailingWrite();
    EXPECT_EQ(helper->Overwrite(), 0);
    EXPECT_EQ(FaultInjection::Fired(), row.failingWrite);
    armFailingWrite();
    EXPECT_EQ(helper->SaveAs(other.c_str()), 0);
    FaultInjection::Disarm();
    UIService::Get().SetQuietMode(true);

    EXPECT_TRUE(Bytes(source) == sourceBytes) << "the source changed";
    EXPECT_TRUE(Bytes(other) == otherBytes) << "the other file changed";
    EXPECT_EQ(FolderFiles(), files) << "no file is left beside them";
    EXPECT_EQ(GetOperationState(), Idle);
    const std::vector<std::wstring> dialogs = ErrorDialogs();
    EXPECT_EQ(dialogs.size(), 2u);
    for (const std::wstring& text : dialogs) {
      EXPECT_NE(text.find(L"Error Saving Reference"), std::wstring::npos) << WStr(text.c_str()).ToUTF8();
      EXPECT_NE(text.find(row.reason), std::wstring::npos) << WStr(text.c_str()).ToUTF8();
    }
  }
}

} // namespace

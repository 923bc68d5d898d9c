// Adding references that load, as a user does from a script or the file
// dialog: a scene file written by a script is referenced and merged; a
// missing file still gives the helper node, unloaded; several files chosen in
// the dialog load in its order inside one batch bracket and their folder is
// remembered.
#include "CoreInterfaceFixture.h"

#include "helper/BatchBracket.h"
#include "win/HostPaths.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

class CoreInterfaceAddTest : public CoreInterfaceFixture {
protected:
  void SetUp() override {
    CoreInterfaceFixture::SetUp();
    RegisterNotification(CountBatch, &batches_, NOTIFY_KV_PRE_PROCESS);
  }
  void TearDown() override {
    UnRegisterNotification(CountBatch, &batches_, NOTIFY_KV_PRE_PROCESS);
    CoreInterfaceFixture::TearDown();
  }
  static void CountBatch(void* param, NotifyInfo*) { ++*static_cast<int*>(param); }

  // Writes a scene of one box named node to file and empties the scene.
  std::wstring SaveScene(const wchar_t* file, const wchar_t* node) {
    const std::wstring path = FromNativePath(dir_ / file);
    Run(L"box name:\"" + std::wstring(node) + L"\"\nsaveMaxFile \"" + path + L"\"");
    ResetAll();
    return path;
  }

  std::string IniText() const {
    std::ifstream in(dir_ / "host.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Choose(std::vector<std::wstring> files) {
    const std::wstring folder = FromNativePath(dir_);
    SetOpenFileDialogPolicy([folder, files](const OpenFileDialogView&) {
      return std::vector<OpenFileStep>{OpenFileStep::ChangeFolder(folder), OpenFileStep::SelectFiles(files),
                                       OpenFileStep::Press(IDOK)};
    });
  }

  int batches_ = 0;
};

TEST_F(CoreInterfaceAddTest, AddingAReferenceMergesItsFileAndAnswersTheHelperNode) {
  const std::wstring path = SaveScene(L"street.max", L"Lamp");
  EXPECT_EQ(Run(L"h = Kelvarons.AddKelvaron \"" + path + L"\"\n#(h.name, h.isFrozen, Kelvarons.NumKelvarons())"),
            L"#(\"street\", true, 1)");
  KelvaronsHelper* helper = HelperOf(Node(L"street"));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->loaded, 1);
  EXPECT_NE(Node(L"Lamp"), nullptr);
  EXPECT_EQ(helper->accessorEnabled, 1);
  EXPECT_EQ(batches_, 1) << "the load opens its own bracket";
  EXPECT_FALSE(BatchBracket::IsOpen());
}

TEST_F(CoreInterfaceAddTest, AReferenceToAMissingFileStillGivesItsHelperNode) {
  const std::wstring path = FromNativePath(dir_ / "gone.max");
  EXPECT_EQ(Run(L"h = Kelvarons.AddKelvaron \"" + path + L"\"\n#(h.name, Kelvarons.NumKelvarons(), objects.count)"),
            L"#(\"gone\", 1, 1)");
  EXPECT_EQ(HelperOf(Node(L"gone"))->loaded, 0);
  EXPECT_EQ(HelperOf(Node(L"gone"))->accessorEnabled, 1);
}

TEST_F(CoreInterfaceAddTest, SeveralFilesChosenInTheDialogLoadInItsOrderInsideOneBracket) {
  const std::wstring first = SaveScene(L"north.max", L"Tower");
  SaveScene(L"east.max", L"Gate");
  SaveScene(L"west.max", L"Wall");
  std::filesystem::create_directories(dir_ / "more");
  SaveScene(L"more/south.max", L"Pier");
  Run(L"old = Kelvarons.AddKelvaron \"" + first + L"\" load:false");
  batches_ = 0;

  Choose({L"west.max", L"east.max", L"north.max"});
  Run(L"Kelvarons.AddKelvaronDialog()");
  EXPECT_EQ(Run(L"for n in Kelvarons.GetAllKelvarons() collect #(n.name, n.SelectedInManager)"),
            L"#(#(\"north\", false), #(\"west\", true), #(\"east\", true), #(\"north001\", true))");
  EXPECT_EQ(batches_, 1);
  for (const wchar_t* merged : {L"Tower", L"Gate", L"Wall"}) EXPECT_NE(Node(merged), nullptr) << WStr(merged).ToUTF8();
  EXPECT_NE(IniText().find("LastFileDir=" + WStr(FromNativePath(dir_).c_str()).ToUTF8() + "\n"), std::string::npos)
      << IniText();

  // One file: its own folder is remembered, and no bracket of the dialog's.
  batches_ = 0;
  const std::wstring folder = FromNativePath(dir_ / "more");
  SetOpenFileDialogPolicy([folder](const OpenFileDialogView&) {
    return std::vector<OpenFileStep>{OpenFileStep::ChangeFolder(folder), OpenFileStep::SelectFiles({L"south.max"}),
                                     OpenFileStep::Press(IDOK)};
  });
  Run(L"Kelvarons.AddKelvaronDialog()");
  EXPECT_EQ(Run(L"for n in Kelvarons.GetAllKelvarons() where n.SelectedInManager collect n.name"), L"#(\"south\")");
  EXPECT_NE(Node(L"Pier"), nullptr);
  EXPECT_EQ(batches_, 1) << "the load's own bracket only";
  EXPECT_NE(IniText().find("LastFileDir=" + WStr(folder.c_str()).ToUTF8() + "\n"), std::string::npos) << IniText();
}

} // namespace

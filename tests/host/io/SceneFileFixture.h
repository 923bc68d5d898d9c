// Fixture of the scene-file tests: a temporary folder, an empty scene before
// and after each test, a recorder of the file notifications, and a snapshot
// of the scene to check that a failed read left it alone.
#pragma once

#include "TestThing.h"
#include "core/MaxException.h"
#include "host/support/TestFolder.h"
#include "io/HostLog.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Gives each test in the scene-file suite a clean start and records what the host announces while
// it runs. SetUp empties the scene and the log, makes the folder and registers a static callback
// with the fixture as its parameter; the callback appends to a list that tests read or clear
// midway. TearDown undoes this in reverse, so the two scene resets fall outside the recording.
struct Broadcast {
  int code = 0;
  int fileType = -1;               // for pre-open and post-open
  std::vector<std::wstring> names; // top-level node names when it came
  INode* node = nullptr;           // for node-added
};

class SceneFileFixture : public ::testing::Test {
protected:
  void SetUp() override {
    GetCOREInterface()->ResetScene();
    GetHostLog().Clear();
    folder_ = TestFolder() /
              ("kv_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an earlier run with the same seed and test name would otherwise upset tests
    // that count the folder's entries.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    for (int code : kCodes) RegisterNotification(&Record, this, code);
  }

  void TearDown() override {
    // Uses the same callback, parameter and codes as the registration, before the fixture that the
    // parameter points to is destroyed.
    for (int code : kCodes) UnRegisterNotification(&Record, this, code);
    GetCOREInterface()->ResetScene();
    // Must follow the reset, since nodes still hold their test objects until then.
    EXPECT_EQ(TestThing::live, 0) << "a test object outlived the scene";
    std::filesystem::remove_all(folder_);
  }

  // An empty name gives the folder itself, which tests use to list its files.
  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }

  // A file that can't be opened reads as an empty vector.
  static std::vector<BYTE> ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Without a parent the node stays at top level, where creation put it.
  static INode* MakeNode(const wchar_t* name, Object* obj = nullptr, INode* parent = nullptr) {
    INode* node = GetCOREInterface()->CreateObjectNode(obj);
    node->SetName(name);
    if (parent) parent->AttachChild(node, 0);
    return node;
  }
  static INode* TopLevel(int i) { return GetCOREInterface()->GetRootNode()->GetChildNode(i); }
  static std::vector<std::wstring> TopLevelNames() {
    std::vector<std::wstring> names;
    INode* root = GetCOREInterface()->GetRootNode();
    for (int i = 0; i < root->NumberOfChildren(); ++i) names.push_back(root->GetChildNode(i)->GetName());
    return names;
  }
  // Null when the slot is empty or holds an object of another class.
  static TestThing* ThingOf(INode* node) { return dynamic_cast<TestThing*>(node->GetReference(INode::MTL_REF)); }

  // Every node with its parent, handle and references, in tree order.
  static std::vector<std::wstring> Snapshot() {
    std::vector<std::wstring> lines;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      // Addresses are included so that an object swapped for an equal copy still changes the line;
      // snapshots compare only within one run.
      lines.push_back(FormatWide(L"%s<%s #%u %p %p %p", node->GetName(), node->GetParentNode()->GetName(),
                                 node->GetHandle(), node->GetReference(0), node->GetReference(1),
                                 node->GetReference(2)));
      return true;
    });
    return lines;
  }

  static std::string Narrow(const WStr& w) { return w.ToUTF8(); }

  std::vector<Broadcast> broadcasts;

private:
  static constexpr int kCodes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_PRE_SAVE,
                                   NOTIFY_FILE_POST_SAVE, NOTIFY_FILE_POST_MERGE, NOTIFY_SCENE_ADDED_NODE};

  static void Record(void* param, NotifyInfo* info) {
    Broadcast b;
    b.code = info->intcode;
    // The type of callParam depends on the code, so it is read only for codes whose type is known;
    // a load records 0, a merge 1.
    if (b.code == NOTIFY_FILE_PRE_OPEN || b.code == NOTIFY_FILE_POST_OPEN) b.fileType = *static_cast<int*>(info->callParam);
    if (b.code == NOTIFY_SCENE_ADDED_NODE) b.node = static_cast<INode*>(info->callParam);
    // Taken during the callback because the scene changes afterwards: loading "New" over "Old"
    // records "Old" at pre-open and "New" at post-open.
    b.names = TopLevelNames();
    static_cast<SceneFileFixture*>(param)->broadcasts.push_back(b);
  }

  std::filesystem::path folder_;
};

// The plug-in's entry points, its string table and its start-up chain, as the
// host drives them.
#include "LinkedPlugin.h"

#include "entry/ClassIds.h"
#include "entry/FileOpening.h"
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "noderef/RefNode.h"
#include "notify/Notify.h"
#include "plugins/ClassDirectory.h"
#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"
#include "records/EmptyBaseObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/CoreInterfaces.h"
#include "script/ExecuteMAXScript.h"
#include "host/support/TestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An object whose class notes, each time the host creates one, whether a
// scene file was being opened at that moment.
constexpr Class_ID OPEN_PROBE_CLASS_ID(0x7E57F11E, 1);
// One entry for each Create call, holding what IsFileOpening() answered at that moment. Nothing
// clears the list, so the test that reads it first asserts that it is empty.
std::vector<int> openingWhenCreated;

class OpenProbe : public EmptyBaseObject {
public:
  Class_ID ClassID() override { return OPEN_PROBE_CLASS_ID; }
};

class OpenProbeClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override {
    openingWhenCreated.push_back(IsFileOpening());
    // The pointer travels as void*, which drops its type, so the conversion to the base class has
    // to happen here; the receiver can then turn it back into an Animatable* without an address
    // mismatch.
    return static_cast<Animatable*>(new OpenProbe);
  }
  const MCHAR* ClassName() override { return L"OpenProbe"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  // Must be the same id that OpenProbe::ClassID() answers: a scene file stores the object's ids,
  // and the host finds the descriptor to create it with by them.
  Class_ID ClassID() override { return OPEN_PROBE_CLASS_ID; }
  const MCHAR* Category() override { return L"Tests"; }
};

class EntryPoints : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running. The attach happens once per process, so
  // its result and the plug-in's state carry over from one test to the next.
  void SetUp() override { ASSERT_TRUE(AttachLinkedPlugin()); }
};

TEST_F(EntryPoints, AnswerTheHostContract) {
  EXPECT_EQ(LibVersion(), 0x74CC4753u);
  EXPECT_EQ(CanAutoDefer(), 0);
  EXPECT_EQ(LibShutdown(), TRUE);
  ASSERT_NE(LibDescription(), nullptr);
  EXPECT_STREQ(LibDescription(), L"Kelvarons Node");
  // AttachLinkedPlugin passes the program's own handle as the module handle, so the plug-in must
  // answer that same one.
  EXPECT_EQ(GetModuleInstance(), GetModuleHandleW(nullptr));
}

TEST_F(EntryPoints, GetStringLoadsIntoOneSharedBuffer) {
  const MCHAR* first = GetString(IDS_LIB_DESCRIPTION);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, L"Kelvarons Node");

  const MCHAR* second = GetString(97);
  // The second call overwrites the text that the first pointer refers to: it read "Kelvarons Node"
  // and now reads "Lighting2". A caller that needs a string beyond the next GetString must copy
  // it.
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, L"Lighting2");
  EXPECT_STREQ(GetString(103), L"Lighting 2");
  EXPECT_STREQ(GetString(IDS_MAX_FILE_FILTER), L"3ds Max (*.max)|*.max|");

  // Entries the table does not hold, and the "no step" id.
  EXPECT_EQ(GetString(9), nullptr);
  EXPECT_EQ(GetString(166), nullptr);
  EXPECT_EQ(GetString(-1), nullptr);
}

// The flag follows the host's file pre-open and post-open notifications once
// the host has started, and only then.
TEST_F(EntryPoints, FileOpeningFlagFollowsTheOpenNotificationsFromStartUpOn) {
  int sceneFile = 0;
  ASSERT_EQ(IsFileOpening(), 0);
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &sceneFile);
  // Holds because neither this test nor the ones above it have called Startup() yet, so the
  // broadcast finds no open handler.
  EXPECT_EQ(IsFileOpening(), 0) << "the open handlers are registered at start-up";

  GetPluginLoader().Startup();
  // The pre-open sent before start-up is not made up for: registering the handlers leaves the flag
  // at 0.
  EXPECT_EQ(IsFileOpening(), 0);
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &sceneFile);
  EXPECT_EQ(IsFileOpening(), 1);
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  EXPECT_EQ(IsFileOpening(), 0);
  // A second round shows that the handlers stay registered after an open has ended.
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &sceneFile);
  EXPECT_EQ(IsFileOpening(), 1);
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  EXPECT_EQ(IsFileOpening(), 0);
}

// Saves a scene with one probe object and loads it back; the probe's descriptor notes the flag
// when the host creates the object in the middle of the read.
TEST_F(EntryPoints, FileOpeningFlagIsOnWhileTheHostReadsASceneFile) {
  // Static, because the class directory is handed its address and outlives this test.
  static OpenProbeClassDesc probeDesc;
  std::wstring whyNot;
  ASSERT_TRUE(GetClassDirectory().AddClass(&probeDesc, whyNot)) << WStr(whyNot).ToUTF8();
  // Called here too, so that the open handlers are registered when this test runs alone.
  GetPluginLoader().Startup();
  // The process id keeps test programs running at the same time from sharing the file.
  const std::filesystem::path file =
      TestFolder() / ("kv_entry_open_" + std::to_string(::getpid()) + ".kvs");

  Interface* ip = GetCOREInterface();
  ip->ResetScene();
  ip->CreateObjectNode(new OpenProbe);
  ip->SaveToFile(WStr::FromUTF8(file.string()));
  // The probe above was made with new, not through the descriptor, so neither building nor saving
  // the scene may have added an entry.
  ASSERT_TRUE(openingWhenCreated.empty());

  ip->LoadFromFile(WStr::FromUTF8(file.string()));
  // One saved object gives one Create call, noted with the flag on. A 0 would mean the object was
  // read outside the pre-open and post-open pair.
  EXPECT_THAT(openingWhenCreated, ElementsAre(1));
  EXPECT_EQ(IsFileOpening(), 0);

  ip->ResetScene();
  std::filesystem::remove(file);
}

TEST_F(EntryPoints, ScriptInterfacesAreRegisteredWithTheirIdsAndClasses) {
  FPInterface* core = GetCOREInterface(KELVARONS_INTERFACE_ID);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(GetCOREInterfaceByName(L"Kelvarons"), core);
  // Masked, so the descriptor may carry other flags beside FP_CORE.
  EXPECT_EQ(core->GetDesc()->flags & FP_CORE, FP_CORE);
  const FPFunctionDef* add = core->GetDesc()->FindFunction(FunctionID(0));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(WStr(add->internal_name), WStr(L"AddKelvaron"));
  EXPECT_EQ(core->Invoke(99), FPS_NO_SUCH_FUNCTION);

  struct Mixin {
    ClassDesc2* cd;
    Interface_ID id;
    const wchar_t* name;
  };
  // RefAnim, RefBase and RefNode share the first id half 0x9663DFA6 and differ only in the second,
  // so a mix-up shows only when both halves are compared.
  for (const Mixin& m : {Mixin{GetRefHolderDesc(), Interface_ID(0x8663DFA5, 0x3F273890), L"RefHolder"},
                         Mixin{GetRefAnimDesc(), Interface_ID(0x9663DFA6, 0x4F273894), L"RefAnim"},
                         Mixin{GetRefBaseDesc(), Interface_ID(0x9663DFA6, 0x4F273883), L"RefBase"},
                         Mixin{GetRefNodeDesc(), Interface_ID(0x9663DFA6, 0x4F273884), L"RefNode"},
                         Mixin{GetKelvaronsHelperDesc(), Interface_ID(0x9663DFA5, 0x4F273879), L"KelvaronsHelper"}}) {
    SCOPED_TRACE(WStr(m.name).ToUTF8());
    const auto descs = GetInterfaceDescsOf(m.cd);
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(descs.size(), 1u);
    EXPECT_EQ(descs[0]->id, m.id);
    EXPECT_EQ(descs[0]->internal_name, m.name);
  }
}

TEST_F(EntryPoints, OpenKelvaronsManagerRefusesArgumentsAndSaysTheWindowCannotBeShownHeadless) {
  // Earlier runs are dropped so that the two scripts below are runs 0 and 1.
  ClearScriptRuns();
  EXPECT_FALSE(ExecuteMAXScriptScript(L"OpenKelvaronsManager 1", 0, TRUE));
  // With the empty parentheses the argument count is right, so this call gets past the check that
  // stops the first and fails on showing the window.
  EXPECT_FALSE(ExecuteMAXScriptScript(L"OpenKelvaronsManager()", 0, TRUE));
  const auto& runs = GetScriptRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_THAT(runs[0].error.ToUTF8(), HasSubstr("Argument count error: OpenKelvaronsManager wanted 0, got 1"));
  EXPECT_THAT(runs[1].error.ToUTF8(), HasSubstr("OpenKelvaronsManager: the manager window cannot be shown"));
}

} // namespace

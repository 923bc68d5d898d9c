// What every test of the plug-in starts from: the plug-in linked into the
// test program attached, with all its classes in the host's class directory
// (so scene files holding its objects load back), and a folder of the test's
// own for files.
#pragma once

#include "core/WStr.h"
#include "entry/PluginEntry.h"
#include "host/support/TestFolder.h"
#include "mtl/MtlBaseLib.h"
#include "notify/Notify.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Attaches the plug-in and adds each of its classes the directory does not
// know yet. Use inside ASSERT_NO_FATAL_FAILURE.
inline void AttachPluginClasses() {
  DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  for (int i = 0; i < LibNumberClasses(); ++i) {
    ClassDesc* cd = LibClassDesc(i);
    std::wstring whyNot;
    if (!GetClassDirectory().FindClass(cd->SuperClassID(), cd->ClassID())) {
      ASSERT_TRUE(GetClassDirectory().AddClass(cd, whyNot)) << WStr(whyNot).ToUTF8();
    }
  }
}

// A fresh, empty folder under the system's temporary folder, named after
// prefix, the running test and this process, so that two runs side by side
// (two build folders tested at once) never share one.
inline std::filesystem::path MakeTestFolder(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid());
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir = TestFolder() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// As a user's reset of the scene: the reset notifications around it, the
// scene's material library emptied, nothing left to undo.
inline void ResetSceneAsUser() {
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET, nullptr);
  GetCOREInterface()->ResetScene();
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET, nullptr);
  GetCOREInterface()->GetSceneMtls()->DeleteAll();
  theHold.ClearUndoBuffer();
}

// A fresh session for the core interface's tests: the plug-in attached with
// its classes in the class directory, an empty scene and undo buffer, a
// temporary folder with the host's INI file, and empty records of dialogs,
// script runs and listener output. Scripts run as a user's would.
#pragma once

#include "plugin/support/PluginSession.h"
#include "helper/CoreInterface.h"
#include "helper/KelvaronsHelper.h"
#include "mtl/MtlBaseLib.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ExecuteMAXScript.h"
#include "script/Listener.h"
#include "script/ScriptEngine.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "win/HostPaths.h"
#include "win/OpenFileDialog.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class CoreInterfaceFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AttachPluginClasses());
    // The interface registers itself when the library loads; asking for it
    // also keeps it in a statically linked test.
    ASSERT_NE(GetKelvaronsInterface(), nullptr);
    SetOperationState(Idle);
    ResetAll();
    the_listener->ClearText();
    dir_ = MakeTestFolder("kv_core_");
    SetMaxIniFilePath((dir_ / "host.ini").wstring());
    ClearScriptRuns();
    ClearScriptErrorLog();
    UIService::Get().SetQuietMode(false);
    UIService::Get().ResetPolicies();
    UIService::Get().ClearRecords();
  }

  void TearDown() override {
    SetOpenFileDialogPolicy(nullptr);
    UIService::Get().SetQuietMode(false);
    UIService::Get().ResetPolicies();
    SetOperationState(Idle);
    ResetAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // As a user's reset of the scene.
  static void ResetAll() {
    ResetSceneAsUser();
  }

  // The script's value as the listener prints it; a script error fails the
  // test with its text.
  static std::wstring Run(const std::wstring& script) {
    try {
      return ScriptEngine::Run(script).Repr();
    } catch (const ScriptError& e) {
      ADD_FAILURE() << WStr(e.Message().c_str()).ToUTF8();
      return L"";
    }
  }

  // The message of the error the script raises; empty when it raises none.
  static std::wstring ErrorOf(const std::wstring& script) {
    try {
      ScriptEngine::Run(script);
    } catch (const ScriptError& e) {
      return e.Message();
    }
    return L"";
  }

  static std::string Listener() { return WStr(the_listener->Text().c_str()).ToUTF8(); }

  static INode* Node(const wchar_t* name) { return GetCOREInterface()->GetINodeByName(name); }

  static KelvaronsHelper* HelperOf(INode* node) {
    return node ? dynamic_cast<KelvaronsHelper*>(node->GetObjectRef()) : nullptr;
  }

  // A path of the test folder in the host's file system.
  std::wstring PathOf(const wchar_t* file) const { return (dir_ / file).wstring(); }

  std::filesystem::path dir_;
};

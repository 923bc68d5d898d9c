// A fresh session of the plug-in's shared services for one test: the module
// attached (so string-table texts load), a temporary INI file as the host's,
// and empty records of script runs, dialogs and listener output.
#pragma once

#include "entry/PluginEntry.h"
#include "host/support/TestFolder.h"
#include "script/ExecuteMAXScript.h"
#include "script/Listener.h"
#include "win/HostPaths.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class UtilFixture : public ::testing::Test {
protected:
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = TestFolder() /
           (std::string("kv_util_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    iniPath_ = dir_ / "host.ini";
    SetMaxIniFilePath(iniPath_.wstring());
    ClearScriptRuns();
    ClearScriptErrorLog();
    the_listener->ClearText();
    UIService::Get().SetQuietMode(false);
    UIService::Get().ResetPolicies();
    UIService::Get().ClearRecords();
  }

  void TearDown() override {
    UIService::Get().SetQuietMode(false);
    UIService::Get().ResetPolicies();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The INI file as it is on disk.
  std::string IniText() const {
    std::ifstream in(iniPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The texts of every script run since the test began (or the last clear).
  std::vector<std::wstring> ScriptTexts() const {
    std::vector<std::wstring> texts;
    for (const ScriptRun& run : GetScriptRuns())
      texts.push_back(run.text.str());
    return texts;
  }

  std::filesystem::path dir_;
  std::filesystem::path iniPath_;
};

// Fixture of the parameter-block and controller tests: an empty scene and
// undo buffer before and after each test, animation off, and a temporary
// folder for scene files.
#pragma once

#include "anim/AnimateMode.h"
#include "host/support/TestFolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ParamFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ip->ResetScene();
    ip->SetTime(0);
    AnimateOff();
    folder_ = TestFolder() /
              ("kv_params_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    AnimateOff();
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    ip->ResetScene();
    std::filesystem::remove_all(folder_);
  }

  std::wstring File(const wchar_t* name) const { return (folder_ / name).wstring(); }
  static bool Alive(AnimHandle h) { return Animatable::GetAnimByHandle(h) != nullptr; }
  static AnimHandle H(Animatable* a) { return Animatable::GetHandleByAnim(a); }

  Interface* ip = GetCOREInterface();

private:
  std::filesystem::path folder_;
};

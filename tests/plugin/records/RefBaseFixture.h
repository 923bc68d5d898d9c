// A fresh scene for a test of scene-object records: the plug-in attached (its
// string table loads) and all its classes known to the class directory (so
// scene files holding records load back), an empty scene and undo buffer,
// the Idle state, an empty listener, and a temporary folder for files.
#pragma once

#include "plugin/support/PluginSession.h"
#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class RefBaseFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AttachPluginClasses());
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
    the_listener->ClearText();
    dir_ = MakeTestFolder("kv_refbase_");
  }

  void TearDown() override {
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A record for target, kept in the scene by a holder node (as a helper
  // keeps its records), so that it is saved with the scene.
  RefBase* KeepRecord(RefBase* record) {
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    INode* node = GetCOREInterface()->CreateObjectNode(holder);
    node->SetName(L"RecordHolder");
    return record;
  }

  // Saves the scene to name in the test folder and opens it again.
  std::wstring SaveAndReopen(const char* name) {
    const std::wstring file = (dir_ / name).wstring();
    GetCOREInterface()->SaveToFile(file.c_str());
    GetCOREInterface()->LoadFromFile(file.c_str());
    return file;
  }

  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
  static bool Alive(AnimHandle h) { return Animatable::GetAnimByHandle(h) != nullptr; }
  static std::string Listener() { return WStr(the_listener->Text()).ToUTF8(); }

  std::filesystem::path dir_;
};

// Path lists from literals.
inline PathNames Names(std::initializer_list<const wchar_t*> names) {
  PathNames path;
  for (const wchar_t* n : names) path.Append(WStr(n));
  return path;
}
inline PathNumbers Numbers(std::initializer_list<int> numbers) { return PathNumbers(numbers); }

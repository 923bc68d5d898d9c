// Fixture of the object tests that build scenes: an empty scene and undo
// buffer before and after each test, a temporary scene file to save and load
// through, and a watcher that records the messages a node's dependents get.
#pragma once

#include "host/support/TestFolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A maker with one slot that records the messages it gets, as a plug-in's
// record of a node or object would.
class Watcher : public ReferenceMaker {
public:
  explicit Watcher(ReferenceTarget* target) { ReplaceReference(0, target); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    messages.push_back(message);
    return REF_SUCCEED;
  }
  std::vector<RefMessage> messages;

private:
  RefTargetHandle target_ = nullptr;
};

class ObjectSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    ip->ResetScene();
    file_ = TestFolder() /
            ("kv_objects_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene");
  }
  void TearDown() override {
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    ip->ResetScene();
    std::filesystem::remove(file_);
  }

  // A top-level node holding obj, named name.
  INode* MakeNode(const MCHAR* name, Object* obj) {
    INode* node = ip->CreateObjectNode(obj);
    node->SetName(name);
    return node;
  }
  // Saves the scene, empties it and loads the file back.
  void SaveAndReload() {
    ip->SaveToFile(file_.wstring().c_str());
    ip->ResetScene();
    ip->LoadFromFile(file_.wstring().c_str());
  }
  static bool Alive(AnimHandle h) { return Animatable::GetAnimByHandle(h) != nullptr; }
  static AnimHandle H(Animatable* a) { return Animatable::GetHandleByAnim(a); }

  Interface* ip = GetCOREInterface();

private:
  std::filesystem::path file_;
};

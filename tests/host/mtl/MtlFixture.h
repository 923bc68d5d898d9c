// A fixture for material tests: the scene, its material library and the
// undo buffer empty before and after each test, a maker that records the
// messages a target sends, and a temporary scene file.
#pragma once

#include "host/support/TestFolder.h"
#include "mtl/MtlBaseLib.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Depends on one target and records the messages it hears from it.
class MessageLog : public ReferenceMaker {
public:
  explicit MessageLog(ReferenceTarget* target) { ReplaceReference(0, target); }
  ~MessageLog() override { DeleteAllRefsFromMe(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) target_ = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    messages.push_back(message);
    return REF_STOP;
  }
  // How often message came since the last Clear.
  int Count(RefMessage message) const {
    int n = 0;
    for (RefMessage m : messages) n += m == message ? 1 : 0;
    return n;
  }
  void Clear() { messages.clear(); }

  std::vector<RefMessage> messages;

private:
  RefTargetHandle target_ = nullptr;
};

class MtlTest : public ::testing::Test {
protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }

  void Clean() {
    while (theHold.NestingLevel() > 0) theHold.Cancel();
    ip->ResetScene();
    lib->DeleteAll();
    theHold.ClearUndoBuffer();
  }

  // A top-level box node named name.
  INode* MakeNode(const MCHAR* name) {
    INode* node = ip->CreateObjectNode(new BoxObject());
    node->SetName(name);
    return node;
  }

  // Runs body as one accepted undo step.
  template <class Body>
  void Undoable(Body body) {
    theHold.Begin();
    body();
    theHold.Accept(L"test");
  }

  static bool Alive(AnimHandle handle) { return Animatable::GetAnimByHandle(handle) != nullptr; }
  static AnimHandle H(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }

  Interface* ip = GetCOREInterface();
  MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
  std::wstring file =
      (TestFolder() /
       ("kv_mtl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene"))
          .wstring();
};

// A fresh scene for the node-record tests: the plug-in attached and its
// classes known to the class directory (so scene files holding records load
// back), an empty scene and undo buffer, the Idle state, an empty listener,
// and a temporary folder for files.
//
// The source file holds one box node, "Crate". The test's first copy of it is
// the node left in the scene after the file was written; a reload merges the
// file again (the fresh copy) and re-targets the record onto it, as the
// reference helper's unload and load do.
#pragma once

#include "plugin/support/PluginSession.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeMessages.h"
#include "objects/BoxObject.h"
#include "records/RefHolder.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "util/SelectionSetBookkeeping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// What the scene-notification handlers send for host events that carry no
// reference message of their own: message from node to its dependents.
inline void Tell(INode* node, RefMessage message, PartID partID = 0) {
  node->NotifyDependents(FOREVER, partID, message);
}
// A node as the part id of REFMSG_KV_CHILD_LINKED.
inline PartID PartOf(INode* node) { return static_cast<PartID>(reinterpret_cast<std::uintptr_t>(node)); }

class RefNodeFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AttachPluginClasses());
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
    the_listener->ClearText();
    dir_ = MakeTestFolder("kv_refnode_");
  }

  void TearDown() override {
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes the source file with its one box, "Crate", and answers the node
  // that stays in the scene: the first copy.
  INode* WriteSource() {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(L"Crate");
    source_ = (dir_ / "source.kvs").wstring();
    GetCOREInterface()->SaveToFile(source_.c_str());
    return node;
  }

  // A record of node, kept in the scene by a holder node (as a helper keeps
  // its records), so that it is saved with the scene.
  static RefNode* KeepRecord(INode* node) {
    auto* record = new RefNode(node, nullptr);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder)->SetName(L"RecordHolder");
    return record;
  }

  // The unload's and load's part of a reload inside the batch bracket: the
  // record remembers its state, the file is merged again, and the record
  // moves to the fresh copy of its node. Answers the fresh node.
  INode* Reload(RefNode* record) {
    INode* old = record->GetNode();
    record->Remember();
    ResetSelectionSetStash();
    SetOperationState(Loading);
    GetCOREInterface()->MergeFromFile(source_.c_str());
    INode* fresh = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      if (n != old && WStr(n->GetName()) == L"Crate") fresh = n;
      return true;
    });
    if (fresh) record->Update(fresh);
    SetOperationState(Idle);
    RestoreSelectionSetMembers();
    return fresh;
  }

  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
  static bool Alive(AnimHandle h) { return Animatable::GetAnimByHandle(h) != nullptr; }
  static std::string Listener() { return WStr(the_listener->Text()).ToUTF8(); }

  std::filesystem::path dir_;
  std::wstring source_;
};

// A session for the failure-path tests: the plug-in initialised as the host
// does it (its scene handlers registered), a ten-node source scene on disk,
// and checks of what every failed operation must leave behind.
//
// The source scene (SaveTenNodes):
//   layers  Structure > Walls
//   House   box, Tiles, Structure
//     Wall    box, Brick, Walls, a Bend modifier
//       Door    box, Brick
//       Window  box, Glass, Walls
//     Porch   box, Brick
//     Roof    box, Tiles
//   Ground  box
//   Tree    box
//     Branch  box
//       Leaf    box
//
// LocalEdits makes the edits a user would make on the loaded reference:
// Door renamed FrontDoor, Wall's wire colour, Roof's material, Tree hidden,
// Leaf linked to Ground, a Taper modifier on Window, Wall's Bend switched
// off, and a local node Lamp linked under House.
#pragma once

#include "plugin/helper/LoadFixture.h"

#include "fault/FaultInjection.h"
#include "helper/BatchBracket.h"
#include "helper/HelperLists.h"
#include "helper/ReloadReference.h"
#include "helper/UnloadReference.h"
#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "noderef/RefNodeOverride.h"
#include "objects/TaperModifier.h"
#include "records/RefMaterial.h"
#include "refs/ReferenceTarget.h"
#include "win/SaveRequired.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kvfaults {

constexpr DWORD kRed = 0x0000FF;

// One line per scene node with what the local edits and the save touch,
// sorted.
inline std::vector<std::string> SceneLines() {
  std::vector<std::string> lines;
  INode* root = GetCOREInterface()->GetRootNode();
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    std::ostringstream line;
    INode* parent = node->GetParentNode();
    Mtl* mtl = node->GetMtl();
    Object* object = node->GetObjectRef();
    MSTR className;
    if (object) object->GetClassName(className, false);
    auto* layer = dynamic_cast<ILayer*>(node->GetReference(INode::LAYER_REF));
    line << WStr(node->GetName()).ToUTF8() << " parent=" << (parent && parent != root ? WStr(parent->GetName()).ToUTF8() : "")
         << " object=" << className.ToUTF8() << " mtl=" << (mtl ? mtl->GetName().ToUTF8() : "")
         << " layer=" << (layer ? layer->GetName().ToUTF8() : "") << " wire=" << node->GetWireColor()
         << " hidden=" << node->IsHidden() << " mods=";
    if (auto* derived = dynamic_cast<IDerivedObject*>(object))
      for (int m = 0; m < derived->NumModifiers(); ++m) line << (derived->GetModifier(m)->IsEnabled() ? "+" : "-");
    RefNode* record = FindRefNode(node);
    line << " record=" << (record ? WStr(KelvaronsHelper::GetHelperNodeName(record->GetOwner()).data()).ToUTF8() : "");
    lines.push_back(line.str());
    return true;
  });
  // The order of siblings is no state a failure must keep.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One line per scene layer, its name and its parent's, sorted.
inline std::vector<std::string> LayerLines() {
  std::vector<std::string> lines;
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  for (int i = 0; i < manager->GetLayerCount(); ++i) {
    ILayer* layer = manager->GetLayer(i);
    ILayer* parent = layer->GetParentLayer();
    lines.push_back(layer->GetName().ToUTF8() + " parent=" + (parent ? parent->GetName().ToUTF8() : ""));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// What a reference keeps through a failure: each record that carries an
// override, with its name and overrides. (Records without one are dropped
// and made again by every load.)
inline std::vector<std::string> RecordLines(KelvaronsHelper* helper) {
  std::vector<std::string> lines;
  for (int i = 0; i < helper->refNodes.Count(); ++i) {
    RefNode* record = helper->refNodes[i];
    if (!record || !record->IsOverridden()) continue;
    std::ostringstream line;
    // HasLocalDependents is no edit: each remembering pass finds it afresh.
    line << "node " << record->GetRecordName().ToUTF8() << " flags=" << std::hex
         << (record->GetOverrideFlags() & ~static_cast<DWORD>(RefNodeOverride::HasLocalDependents));
    lines.push_back(line.str());
  }
  for (int i = 0; i < helper->refMaterials.Count(); ++i) {
    RefMaterial* record = helper->refMaterials[i];
    if (record && record->IsOverridden()) lines.push_back("material " + record->GetName().ToUTF8());
  }
  return lines;
}

// Everything the user was told since the records were cleared: the
// listener, and the texts of message boxes and dialogs.
inline std::wstring ToldText() {
  std::wstring text = the_listener->Text();
  for (const UIRecord& record : UIService::Get().Records()) {
    text += L"\n" + record.caption + L"\n" + record.text;
    for (const auto& [id, control] : record.controlTexts) text += L"\n" + control;
  }
  return text;
}

// The lines of a that b lacks (both sorted).
inline std::vector<std::string> Difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

inline std::string FileText(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FaultFixture : public LoadFixture {
protected:
  // Dialogs are shown (and recorded), so that failure reports can be read.
  void SetUp() override {
    LoadFixture::SetUp();
    ASSERT_EQ(LibInitialize(), TRUE);
    UIService::Get().SetQuietMode(false);
  }
  static void ClearTold() {
    the_listener->ClearText();
    UIService::Get().ClearRecords();
  }
  void TearDown() override {
    FaultInjection::Disarm();
    LoadFixture::TearDown();
    LibShutdown();
  }

  std::wstring SaveTenNodes(const char* file = "ten.kvs") {
    ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
    ILayer* structure = layers->CreateLayer(L"Structure");
    ILayer* walls = layers->CreateLayer(L"Walls");
    walls->SetParentLayer(structure);
    StdMtl* brick = Material(L"Brick");
    StdMtl* tiles = Material(L"Tiles");
    INode* house = Box(L"House");
    house->SetMtl(tiles);
    structure->AddToLayer(house);
    INode* wall = Box(L"Wall", house);
    wall->SetMtl(brick);
    walls->AddToLayer(wall);
    GetCOREInterface()->AddModifier(*wall, *new BendModifier());
    Box(L"Door", wall)->SetMtl(brick);
    INode* window = Box(L"Window", wall);
    window->SetMtl(Material(L"Glass"));
    walls->AddToLayer(window);
    Box(L"Porch", house)->SetMtl(brick);
    Box(L"Roof", house)->SetMtl(tiles);
    Box(L"Ground");
    Box(L"Leaf", Box(L"Branch", Box(L"Tree")));
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }

  static void LocalEdits() {
    Node(L"Door")->SetName(L"FrontDoor");
    Node(L"Wall")->SetWireColor(kRed);
    Node(L"Roof")->SetMtl(Material(L"Slate"));
    Node(L"Tree")->Hide(TRUE);
    Node(L"Ground")->AttachChild(Node(L"Leaf"), 1);
    GetCOREInterface()->AddModifier(*Node(L"Window"), *new TaperModifier());
    auto* derived = dynamic_cast<IDerivedObject*>(Node(L"Wall")->GetObjectRef());
    derived->GetModifier(0)->DisableMod();
    Node(L"House")->AttachChild(Box(L"Lamp"), 1);
    theHold.ClearUndoBuffer();
  }

  // What no failure may leave behind: the operation state, undo, reference
  // messages, the batch bracket, the merge stack, the save's hidden entry
  // and holder node.
  static void ExpectNothingLeftOver() {
    EXPECT_EQ(GetOperationState(), Idle);
    EXPECT_FALSE(theHold.IsSuspended()) << "undo left suspended";
    EXPECT_EQ(theHold.NestingLevel(), 0) << "a hold left open";
    EXPECT_TRUE(RefMsgsEnabled()) << "reference messages left off";
    EXPECT_FALSE(BatchBracket::IsOpen());
    EXPECT_EQ(GetMergeStack().Count(), 0);
    INode* root = GetCOREInterface()->GetRootNode();
    EXPECT_EQ(root->GetXRefFileCount(), 0) << "the save's hidden entry stayed";
    EXPECT_EQ(Node(L"KVHN"), nullptr) << "the save's holder node stayed";
  }

  // Every merged node of a loaded helper has exactly its one record of that
  // helper; an unloaded helper's records hold no node.
  static void ExpectRecordsConsistent(KelvaronsHelper* helper) {
    std::vector<INode*> seen;
    for (int i = 0; i < helper->refNodes.Count(); ++i) {
      RefNode* record = helper->refNodes[i];
      if (!record) continue;
      EXPECT_EQ(record->GetOwner(), helper);
      INode* node = record->GetNode();
      if (!helper->loaded) {
        EXPECT_FALSE(record->IsLoaded()) << record->GetRecordName().ToUTF8();
        continue;
      }
      if (!node) continue;
      EXPECT_EQ(FindRefNode(node), record) << WStr(node->GetName()).ToUTF8();
      EXPECT_TRUE(node->IsInScene()) << WStr(node->GetName()).ToUTF8();
      EXPECT_EQ(std::count(seen.begin(), seen.end(), node), 0) << "two records on " << WStr(node->GetName()).ToUTF8();
      seen.push_back(node);
    }
  }
};

// Runs attempt(k) with the fault armed at the k-th call, for k = 1, 2, ...
// until an attempt runs without the fault firing (the operation got through).
// failed(k) checks what the failed attempt left.
inline void ForEveryCall(FaultInjection::Site site, FaultInjection::Kind kind, const std::function<void(int)>& attempt,
                         const std::function<void(int)>& failed, const std::function<void()>& succeeded) {
  for (int k = 1;; ++k) {
    SCOPED_TRACE(testing::Message() << "fault at call " << k);
    FaultInjection::Arm(site, k, kind);
    attempt(k);
    const bool fired = FaultInjection::Fired();
    FaultInjection::Disarm();
    if (!fired) {
      EXPECT_GT(k, 1) << "the fault site was never reached";
      succeeded();
      return;
    }
    failed(k);
    if (testing::Test::HasFatalFailure() || k > 500) return;
  }
}

inline const char* KindName(FaultInjection::Kind kind) {
  return kind == FaultInjection::Kind::HostException ? "host exception" : "out of memory";
}

} // namespace kvfaults

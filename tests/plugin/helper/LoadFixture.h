// A fresh session for the load's end-to-end tests: the plug-in attached with
// its classes in the class directory, an empty scene, library and undo
// buffer, quiet mode on, empty dialog and listener records, and a temporary
// folder with the host's INI file.
//
// SaveSource writes the source scene every load test references:
//   layers  Structure > Walls (nested)
//   House   box on Structure, material Tiles
//     Wall  box on Walls, material Brick, a Bend modifier
//       Door  box on Walls, material Brick (the same instance)
//   Ground  box on the default layer, no material
#pragma once

#include "plugin/support/PluginSession.h"
#include "entry/PluginEntry.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "helper/LoadReference.h"
#include "helper/MergeReferenceFile.h"
#include "mtl/MtlBaseLib.h"
#include "mtl/StdMtl.h"
#include "notify/Notify.h"
#include "noderef/RefNode.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock2.h"
#include "plugins/RigTransformControl.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "win/HostPaths.h"
#include "win/UIService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class LoadFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AttachPluginClasses());
    SetOperationState(Idle);
    ResetAll();
    dir_ = MakeTestFolder("kv_load_");
    SetMaxIniFilePath((dir_ / "host.ini").wstring());
    UIService::Get().SetQuietMode(true);
    UIService::Get().ResetPolicies();
    UIService::Get().ClearRecords();
    the_listener->ClearText();
  }

  void TearDown() override {
    EXPECT_EQ(GetMergeStack().Count(), 0) << "no merge may stay on the merge stack";
    UIService::Get().SetQuietMode(false);
    SetOperationState(Idle);
    ResetAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // As a user's reset: the open file is forgotten too.
  static void ResetAll() {
    ResetSceneAsUser();
  }

  std::wstring PathOf(const char* file) const { return (dir_ / file).wstring(); }

  static INode* Box(const MCHAR* name, INode* parent = nullptr) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(name);
    if (parent) parent->AttachChild(node);
    return node;
  }
  static StdMtl* Material(const MCHAR* name) {
    auto* mtl = new StdMtl();
    mtl->SetName(name);
    return mtl;
  }

  // Writes the source scene (see the top of this file) and empties the scene.
  std::wstring SaveSource(const char* file = "source.kvs") {
    ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
    ILayer* structure = layers->CreateLayer(L"Structure");
    ILayer* walls = layers->CreateLayer(L"Walls");
    walls->SetParentLayer(structure);
    StdMtl* brick = Material(L"Brick");
    INode* house = Box(L"House");
    house->SetMtl(Material(L"Tiles"));
    structure->AddToLayer(house);
    INode* wall = Box(L"Wall", house);
    wall->SetMtl(brick);
    walls->AddToLayer(wall);
    GetCOREInterface()->AddModifier(*wall, *new BendModifier());
    INode* door = Box(L"Door", wall);
    door->SetMtl(brick);
    walls->AddToLayer(door);
    Box(L"Ground");
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }

  // A helper on its own node referencing path, as adding a reference makes
  // it (not loaded yet).
  static KelvaronsHelper* NewHelper(const std::wstring& path, const MCHAR* nodeName = L"House_Ref") {
    auto* helper = new KelvaronsHelper(FALSE);
    INode* node = GetCOREInterface()->CreateObjectNode(helper);
    node->SetName(nodeName);
    helper->accessorEnabled = 0;
    helper->pblock->SetValue(PB_FILE_NAME, 0, path.c_str());
    helper->accessorEnabled = 1;
    return helper;
  }

  // A new helper for path that never reloads on open.
  static KelvaronsHelper* NewManualHelper(const std::wstring& path) {
    KelvaronsHelper* helper = NewHelper(path);
    helper->accessorEnabled = 0;
    helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, static_cast<int>(RELOAD_NEVER));
    helper->accessorEnabled = 1;
    return helper;
  }
  // Rewrites the scene file source with nodeName's transform controller
  // replaced by a rig's, which the host cannot replace; the scene is empty
  // afterwards.
  static void SaveWithRigController(const std::wstring& source, const MCHAR* nodeName) {
    GetCOREInterface()->LoadFromFile(source.c_str());
    Node(nodeName)->SetTMController(new RigTransformControl());
    GetCOREInterface()->SaveToFile(source.c_str());
    ResetAll();
  }

  static std::vector<std::wstring> NodeNames() {
    std::vector<std::wstring> names;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      names.push_back(node->GetName());
      return true;
    });
    return names;
  }
  static std::vector<std::wstring> LibraryNames() {
    std::vector<std::wstring> names;
    MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
    for (int i = 0; i < lib->Count(); ++i) names.push_back((*lib)[i] ? (*lib)[i]->GetName().str() : L"(null)");
    return names;
  }
  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

  std::filesystem::path dir_;
};

// A LoadFixture with the plug-in initialised as the host does it, so the
// records learn local edits, renames and links through the scene
// notifications.
class InitializedLoadFixture : public LoadFixture {
protected:
  void SetUp() override {
    LoadFixture::SetUp();
    ASSERT_EQ(LibInitialize(), TRUE);
  }
  void TearDown() override {
    LoadFixture::TearDown();
    LibShutdown();
  }
};

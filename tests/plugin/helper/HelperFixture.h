// A fresh session for the helper object's tests: the plug-in attached with its
// classes in the class directory, an empty scene, library and undo buffer,
// the Idle state, an empty listener, and a temporary folder for scene files.
#pragma once

#include "plugin/support/PluginSession.h"
#include "helper/KelvaronsHelper.h"
#include "helper/KelvaronsHelperParams.h"
#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"
#include "mtl/MtlBaseLib.h"
#include "mtl/StdMtl.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "objects/BoxObject.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "util/OperationState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class HelperFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AttachPluginClasses());
    ResetAll();
    the_listener->ClearText();
    dir_ = MakeTestFolder("kv_helper_");
  }

  void TearDown() override {
    ResetAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static void ResetAll() {
    SetOperationState(Idle);
    ResetSceneAsUser();
  }

  std::wstring PathOf(const char* file) const { return (dir_ / file).wstring(); }

  static ILayerManager* Layers() { return GetCOREInterface13()->GetLayerManager(); }

  static INode* Box(const MCHAR* name, ILayer* layer = nullptr) {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(name);
    if (layer) layer->AddToLayer(node);
    return node;
  }

  // A helper on its own node, as adding a reference makes it.
  static KelvaronsHelper* NewHelper(const MCHAR* nodeName = L"House") {
    auto* helper = new KelvaronsHelper(FALSE);
    GetCOREInterface()->CreateObjectNode(helper)->SetName(nodeName);
    return helper;
  }

  // Appends a reference layer entry holding layer (or none).
  static void AddRefLayer(KelvaronsHelper* helper, const MCHAR* name, ILayer* layer) {
    auto* entry = new RefLayer;
    entry->name = name;
    helper->refLayers.Append(1, &entry);
    helper->ReplaceReference(helper->RefLayerRefIndex(helper->refLayers.Count() - 1), layer);
  }

  // The first helper among the scene nodes' objects, or null.
  static KelvaronsHelper* FindSceneHelper() {
    KelvaronsHelper* found = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* node) {
      if (!found) found = dynamic_cast<KelvaronsHelper*>(node->GetObjectRef());
      return true;
    });
    return found;
  }

  std::filesystem::path dir_;
};

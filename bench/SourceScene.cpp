/*
 * Builds a box scene through the host's own interface, saves it to the session folder and hands
 * out its path. PathOf looks up the size and variant in a map and calls Write only for a pair not
 * seen before. Write empties the scene before building and again after saving, so a first call
 * discards whatever the scene holds; later calls for that pair leave it alone.
 */
#include "SourceScene.h"

#include "BenchSession.h"

#include "mtl/StdMtl.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "scene/LayerManager.h"

#include <map>
#include <utility>
#include <vector>

namespace SourceScene {

namespace {

constexpr int kMaterials = 100;
constexpr int kLayers = 10;

std::wstring Write(int n, int variant) {
  BenchSession::ResetScene();
  const std::wstring prefix = variant == 0 ? L"" : L"Ref" + std::to_wstring(variant) + L"_";
  Interface* ip = GetCOREInterface();
  ILayerManager* layerManager = GetCOREInterface13()->GetLayerManager();
  std::vector<ILayer*> layers;
  for (int i = 0; i < kLayers; ++i) {
    ILayer* layer = layerManager->CreateLayer((prefix + L"Level" + std::to_wstring(i)).c_str());
    if (!layers.empty()) layer->SetParentLayer(layers.back());
    layers.push_back(layer);
  }
  std::vector<StdMtl*> materials;
  for (int i = 0; i < kMaterials; ++i) {
    auto* mtl = new StdMtl();
    mtl->SetName((prefix + L"Material" + std::to_wstring(i)).c_str());
    materials.push_back(mtl);
  }
  std::vector<INode*> nodes;
  nodes.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    INode* node = ip->CreateObjectNode(new BoxObject);
    node->SetName((prefix + L"Box" + std::to_wstring(i)).c_str());
    // Box 0 is the root and a box takes up to four children: boxes 1 to 4 go under box 0, 5 to 8
    // under box 1. The parent index is below i, so that node already exists.
    if (i > 0) nodes[static_cast<std::size_t>((i - 1) / 4)]->AttachChild(node);
    node->SetMtl(materials[static_cast<std::size_t>(i % kMaterials)]);
    layers[static_cast<std::size_t>(i % kLayers)]->AddToLayer(node);
    ip->AddModifier(*node, *new BendModifier());
    nodes.push_back(node);
  }
  const std::string file = "source" + std::to_string(n) + "_" + std::to_string(variant) + ".kvs";
  const std::wstring path = (BenchSession::Folder() / file).wstring();
  ip->SaveToFile(path.c_str());
  BenchSession::ResetScene();
  return path;
}

} // namespace

const std::wstring& PathOf(int n, int variant) {
  static std::map<std::pair<int, int>, std::wstring> written;
  auto found = written.find({n, variant});
  // References into a std::map survive later inserts, so callers may keep the returned path.
  if (found == written.end()) found = written.emplace(std::pair{n, variant}, Write(n, variant)).first;
  return found->second;
}

} // namespace SourceScene

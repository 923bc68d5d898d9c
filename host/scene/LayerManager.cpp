#include "LayerManager.h"

#include <algorithm>

void ILayer::GetClassName(MSTR& s, bool /*localized*/) { s = L"Layer"; }

RefResult ILayer::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ILayerManager::ILayerManager() { CreateLayer(L"0"); }

void ILayerManager::GetClassName(MSTR& s, bool /*localized*/) { s = L"LayerManager"; }

int ILayerManager::GetLayerCount() {
  return static_cast<int>(std::count_if(layers_.begin(), layers_.end(), [](ReferenceTarget* l) { return l; }));
}

ILayer* ILayerManager::GetLayer(int i) {
  if (i < 0) return nullptr;
  for (ReferenceTarget* l : layers_)
    if (l && i-- == 0) return static_cast<ILayer*>(l);
  return nullptr;
}

ILayer* ILayerManager::GetLayer(const MCHAR* name) {
  if (!name) return nullptr;
  for (ReferenceTarget* l : layers_)
    if (l && static_cast<ILayer*>(l)->GetName() == name) return static_cast<ILayer*>(l);
  return nullptr;
}

ILayer* ILayerManager::CreateLayer(const MCHAR* name) {
  if (!name || !*name || GetLayer(name)) return nullptr;
  auto* layer = new ILayer(name);
  layers_.push_back(nullptr);
  ReplaceReference(static_cast<int>(layers_.size()) - 1, layer);
  return layer;
}

BOOL ILayerManager::DeleteLayer(const MCHAR* name) {
  ILayer* layer = GetLayer(name);
  if (!layer || layer == GetLayer(0)) return FALSE;
  const auto slot = std::find(layers_.begin(), layers_.end(), layer) - layers_.begin();
  ReplaceReference(static_cast<int>(slot), nullptr, TRUE);
  return TRUE;
}

RefTargetHandle ILayerManager::GetReference(int i) {
  return i >= 0 && i < static_cast<int>(layers_.size()) ? layers_[static_cast<std::size_t>(i)] : nullptr;
}

void ILayerManager::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < static_cast<int>(layers_.size())) layers_[static_cast<std::size_t>(i)] = rtarg;
}

RefResult ILayerManager::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ILayerManager* Interface13::GetLayerManager() {
  // Kept for the whole process: freeing it at exit would release layers after
  // the reference system is gone.
  static ILayerManager* manager = new ILayerManager();
  return manager;
}

Interface13* GetCOREInterface13() {
  static Interface13 core;
  return &core;
}

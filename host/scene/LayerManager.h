// Layers and the layer manager, as far as the plug-in asks: a layer is a
// named reference target, and the scene's layer manager references every
// layer of the scene. A layer that the manager no longer references (deleted
// from the scene, or kept alive only by an undo record or another object) is
// not in the scene. Nodes are not put on layers yet.
#pragma once

#include "core/WStr.h"
#include "refs/ReferenceTarget.h"

constexpr Class_ID LAYER_OBJECT_CLASS_ID{0x48535410, 0x00000001};
constexpr Class_ID LAYER_MANAGER_CLASS_ID{0x48535411, 0x00000001};

class ILayer : public ReferenceTarget {
public:
  explicit ILayer(const MCHAR* name) : name_(name) {}

  Class_ID ClassID() override { return LAYER_OBJECT_CLASS_ID; }
  SClass_ID SuperClassID() override { return LAYER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  const MSTR& GetName() const { return name_; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

private:
  MSTR name_;
};

class ILayerManager : public ReferenceTarget {
public:
  // Starts with the default layer "0", as every scene has one.
  ILayerManager();

  Class_ID ClassID() override { return LAYER_MANAGER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // The scene owns the manager.
  BOOL CanAutoDelete() override { return FALSE; }

  // The layers in the scene, in creation order.
  int GetLayerCount();
  // Null outside 0..GetLayerCount()-1.
  ILayer* GetLayer(int i);
  // The layer of that name (exact), or null.
  ILayer* GetLayer(const MCHAR* name);
  // A new layer in the scene; null when the name is empty or taken.
  ILayer* CreateLayer(const MCHAR* name);
  // Takes the layer out of the scene (undoable while the hold is on); a layer
  // nothing else references is deleted. Answers FALSE for the default layer
  // "0" and for a layer that is not in the scene.
  BOOL DeleteLayer(const MCHAR* name);

  int NumRefs() override { return static_cast<int>(layers_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

private:
  // One slot per layer ever created; a deleted layer leaves an empty slot
  // (so that the undo of a deletion finds its slot again).
  std::vector<ReferenceTarget*> layers_;
};

// The extension of the core interface that hands out the layer manager.
class Interface13 {
public:
  virtual ~Interface13() = default;
  // The scene's layer manager (made on first use and kept for the process;
  // never null here).
  virtual ILayerManager* GetLayerManager();
};

Interface13* GetCOREInterface13();

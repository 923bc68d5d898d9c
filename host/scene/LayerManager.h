// Layers and the layer manager. A layer is a named reference target that may
// sit under a parent layer; a node is on the layer its reference
// INode::LAYER_REF holds, so a layer's nodes are the scene nodes that
// reference it. The scene's layer manager references every layer of the
// scene: a layer it no longer references (deleted, or kept alive only by an
// undo record or another object) is not in the scene. Every scene has the
// default layer "0", which cannot be deleted, renamed or nested.
//
// Scene files keep every layer of the manager (a merge takes only those its
// nodes and their layers reference): a loaded or merged layer joins the
// scene when the file is read, and one whose name a scene layer has already gives its nodes and
// child layers to that scene layer instead.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"
#include "refs/ReferenceTarget.h"
#include "script/FPInterface.h"

#include <vector>

class INode;

constexpr Class_ID LAYER_OBJECT_CLASS_ID{0x48535410, 0x00000001};
constexpr Class_ID LAYER_MANAGER_CLASS_ID{0x48535411, 0x00000001};
constexpr Interface_ID LAYERPROPERTIES_INTERFACE{0x202E0798, 0x3589129B};
// The layer manager's published core interface "LayerManager" (script built-ins
// in LayerBuiltins.cpp) and the ids of the functions plug-ins call by id: each
// answers a layer's LayerProperties interface or null.
constexpr Interface_ID LAYERMANAGER_INTERFACE{0x77FF1709, 0x19186E96};
constexpr FunctionID LAYERMANAGER_NEW_LAYER_FROM_NAME = 0; // (name)
constexpr FunctionID LAYERMANAGER_GET_LAYER_FROM_NAME = 1; // (name)
constexpr FunctionID LAYERMANAGER_GET_LAYER = 4;           // (zero-based position)

// The layer's function-published interface: "name" (read and rename) and
// "addNode" for scripts, Nodes for the plug-in.
class ILayerProperties : public FPMixinInterface {
public:
  enum : FunctionID { kAddNode = 0, kGetName = 1, kSetName = 2 };

  FPInterfaceDesc* GetDesc() override;
  // The scene nodes on the layer, in scene order (depth first).
  virtual void Nodes(Tab<INode*>& nodes) = 0;
  virtual BOOL AddToLayer(INode* node) = 0;
  virtual const MSTR& GetName() const = 0;
  virtual BOOL SetName(const MCHAR* name) = 0;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class ILayer : public ReferenceTarget, public ILayerProperties {
public:
  static constexpr int PARENT_REF = 0;

  explicit ILayer(const MCHAR* name) : name_(name ? name : L"") {}
  ~ILayer() override;

  Class_ID ClassID() override { return LAYER_OBJECT_CLASS_ID; }
  SClass_ID SuperClassID() override { return LAYER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  const MSTR& GetName() const override { return name_; }
  // Renames the layer (undoable): its dependents are told
  // REFMSG_NODE_NAMECHANGE and NOTIFY_LAYER_RENAMED is broadcast with a
  // LayerNameChange. FALSE, changing nothing, for an empty name, a name
  // another scene layer has, or the default layer.
  BOOL SetName(const MCHAR* name) override;

  // The parent layer, or null for a top-level layer.
  ILayer* GetParentLayer();
  // Puts the layer under parent (null: top level), undoable;
  // NOTIFY_LAYER_PARENT_CHANGED is broadcast with the layer. FALSE for the
  // default layer, a parent that is the layer or one of its children's
  // children, or a parent not in the scene.
  BOOL SetParentLayer(ILayer* parent);
  // The scene layers whose parent this layer is, in the manager's order.
  int GetNumOfChildLayers();
  ILayer* GetChildLayer(int i);

  // Puts node on this layer (undoable): the node's LAYER_REF takes the layer
  // and NOTIFY_NODE_LAYER_CHANGED is broadcast with a NodeLayerChange. TRUE
  // when the node is on the layer afterwards; FALSE for no node or the root.
  BOOL AddToLayer(INode* node) override;
  void Nodes(Tab<INode*>& nodes) override;

  using ReferenceTarget::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == PARENT_REF ? parent_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == PARENT_REF) parent_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

  // Chunk 0x0100: the name. The parent is the layer's reference.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  friend class LayerNameRestore;
  // Names a layer read from a file that must not take a scene layer's name.
  friend class ILayerManager;

  MSTR name_;
  RefTargetHandle parent_ = nullptr;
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

  // The layers in the scene, in creation order; the default layer first.
  int GetLayerCount();
  // Null outside 0..GetLayerCount()-1.
  ILayer* GetLayer(int i);
  // The layer of that name (exact), or null.
  ILayer* GetLayer(const MCHAR* name);
  // A new top-level layer in the scene (undoable); NOTIFY_LAYER_CREATED is
  // broadcast with it. Null when the name is empty or taken.
  ILayer* CreateLayer(const MCHAR* name);
  // Puts a layer that is not in the scene (one deleted earlier and kept by
  // someone) back into it, undoable, with NOTIFY_LAYER_CREATED. FALSE when it
  // is in the scene already or a scene layer has its name.
  BOOL AddLayer(ILayer* layer);
  // Takes the layer out of the scene (undoable while the hold is on);
  // NOTIFY_LAYER_DELETED is broadcast with the layer while it still lives. A
  // layer nothing else references is then deleted. FALSE for the default
  // layer, the current layer, a layer that holds nodes or child layers, and a
  // name no scene layer has.
  BOOL DeleteLayer(const MCHAR* name);

  // The layer new nodes go on (the default layer at first and after a reset).
  ILayer* GetCurrentLayer();
  // FALSE when no scene layer has that name.
  BOOL SetCurrentLayer(const MCHAR* name);

  // Empties the manager for a new scene: every layer but the default one
  // leaves it, the default layer goes back to the top level and becomes the
  // current layer. Not undoable, nothing is broadcast (Interface::ResetScene).
  void Reset();
  // Makes a layer read from a scene file a scene layer: a scene layer of the
  // same name takes over its nodes and child layers (every reference to it
  // that allows a transfer), or else it joins the scene as it is. With the
  // duplicate-layer option on, a scene layer of the same name whose parents
  // (their names, up to the top) differ from the read layer's takes nothing:
  // the read layer joins under a free name instead (trailing digits give way
  // to the lowest free number of at least three digits: "Walls001"). The
  // default layer always takes over.
  void JoinLoadedLayer(ILayer* layer);

  // The duplicate-layer option of merges (on at start). Setting it with
  // persist also writes it to the host's INI file, from which a later
  // session starts; without persist it lasts for this session only.
  BOOL GetDuplicateLayerWithoutSameHierarchyOnMerge();
  void SetDuplicateLayerWithoutSameHierarchyOnMerge(BOOL on, BOOL persist);

  int NumRefs() override { return static_cast<int>(layers_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

private:
  // Puts layer into a new slot (undoable through the reference record).
  void Hold(ILayer* layer);
  int SlotOf(ILayer* layer) const;

  // One slot per layer ever held; a layer that left leaves an empty slot (so
  // that the undo of a deletion finds its slot again).
  std::vector<ReferenceTarget*> layers_;
  // The slots that hold a layer, ascending: the layers by index without a
  // walk over the empty slots (loads walk every layer by index).
  std::vector<int> live_;
  // The current layer by handle; the default layer whenever that one is not
  // in the scene.
  AnimHandle current_ = 0;
  // The duplicate-layer option; unknown until first asked (then read from
  // the INI file).
  int duplicateOnMerge_ = -1;
};

// The call parameter of NOTIFY_NODE_LAYER_CHANGED.
struct NodeLayerChange {
  INode* node;
  ILayer* oldLayer;    // null when the node was on none
  short newLayerIndex; // the new layer's index in the layer manager
  ILayer* newLayer;
};

// The call parameter of NOTIFY_LAYER_RENAMED.
struct LayerNameChange {
  const MCHAR* oldName;
  const MCHAR* newName;
  ILayer* layer;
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

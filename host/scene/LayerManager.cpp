/*
 * Keeps the scene's layers as numbered reference slots of one manager object and handles their
 * naming, nesting and node membership. Relations are stored on one side only: a node references
 * its layer and a child layer its parent, so the reverse questions are answered by walking the
 * scene or the manager. Slots are filled and emptied through ReplaceReference, whose SetReference
 * call keeps the index list in step; Reset alone rewrites both lists directly. A layer read from a
 * file gets its name in Load and enters the manager later, through a post-load callback.
 */
#include "LayerManager.h"

#include "INode.h"
#include "Interface.h"
#include "LayerMergeOption.h"
#include "core/MaxException.h"
#include "io/NameChunk.h"
#include "notify/Notify.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>

namespace {

constexpr USHORT kNameChunk = 0x0100;

ILayerManager* Manager() { return GetCOREInterface13()->GetLayerManager(); }

// Looks the layer up by its own name and compares pointers, so a deleted layer fails even when a
// scene layer has taken its name since.
bool InScene(ILayer* layer) { return layer && Manager()->GetLayer(layer->GetName().data()) == layer; }

ILayer* DefaultLayer() { return Manager()->GetLayer(0); }

// Scene files hold layers in their object table; the reader makes each one
// through this descriptor.
class LayerClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ILayer(L"")); }
  const MCHAR* ClassName() override { return L"Layer"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return LAYER_CLASS_ID; }
  Class_ID ClassID() override { return LAYER_OBJECT_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

LayerClassDesc theLayerDesc;

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&theLayerDesc, whyNot);
}();

FPInterfaceDesc& LayerPropertiesDesc() {
  static FPInterfaceDesc desc(LAYERPROPERTIES_INTERFACE, L"LayerProperties", 0, &theLayerDesc, FP_MIXIN);
  static const bool filled = [] {
    FPFunctionDef addNode;
    addNode.ID = ILayerProperties::kAddNode;
    addNode.internal_name = L"addNode";
    addNode.result_type = TYPE_VOID;
    addNode.params = {FPParamDef::Positional(L"node", TYPE_INODE)};
    desc.AppendFunction(std::move(addNode));
    FPPropDef name;
    name.getter_ID = ILayerProperties::kGetName;
    name.setter_ID = ILayerProperties::kSetName;
    name.internal_name = L"name";
    name.prop_type = TYPE_STRING;
    desc.AppendProperty(std::move(name));
    return true;
  }();
  (void)filled;
  return desc;
}

} // namespace

// A layer's rename: undo and redo put the names back and forth and tell the
// layer's dependents again.
class LayerNameRestore : public RestoreObj {
public:
  // The layer is held by handle, so once it is deleted Restore and Redo do nothing instead of
  // reaching a dead pointer.
  LayerNameRestore(ILayer* layer, MSTR before) : layer_(Animatable::GetHandleByAnim(layer)), before_(std::move(before)) {}
  void Restore(int isUndo) override {
    if (ILayer* layer = Layer()) {
      // The new name is picked up here, just before the old one goes back, because Redo has no
      // other source for it.
      if (isUndo) after_ = layer->name_;
      Put(layer, before_);
    }
  }
  void Redo() override {
    if (ILayer* layer = Layer()) Put(layer, after_);
  }
  MSTR Description() override { return MSTR(L"Layer name"); }

private:
  ILayer* Layer() const { return dynamic_cast<ILayer*>(Animatable::GetAnimByHandle(layer_)); }
  static void Put(ILayer* layer, const MSTR& name) {
    layer->name_ = name;
    layer->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  }

  AnimHandle layer_;
  MSTR before_;
  MSTR after_;
};

// ---- ILayerProperties

FPInterfaceDesc* ILayerProperties::GetDesc() { return &LayerPropertiesDesc(); }

FPStatus ILayerProperties::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kAddNode:
    AddToLayer(p->params.at(0).n);
    return FPS_OK;
  case kGetName:
    result.LoadString(GetName().data());
    return FPS_OK;
  case kSetName:
    if (!SetName(p->params.at(0).s))
      throw MAXException(FormatWide(L"Cannot rename layer \"%ls\" to \"%ls\": the name is empty or taken, or the layer is the default layer",
                                    GetName().data(), p->params.at(0).s ? p->params.at(0).s : L""),
                         0);
    return FPS_OK;
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}

// ---- ILayer

ILayer::~ILayer() = default;

void ILayer::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Layer"); }

BaseInterface* ILayer::GetInterface(Interface_ID id) {
  if (id == LAYERPROPERTIES_INTERFACE) return static_cast<ILayerProperties*>(this);
  return ReferenceTarget::GetInterface(id);
}

BOOL ILayer::SetName(const MCHAR* name) {
  const MSTR next(name);
  if (next.str().empty() || this == DefaultLayer()) return FALSE;
  // Has to come before the lookup below, which would find this very layer under its unchanged name
  // and refuse.
  if (next == name_) return TRUE;
  if (Manager()->GetLayer(name)) return FALSE;
  // A copy, because the broadcast below still points to the old text after name_ has been
  // overwritten.
  const MSTR old = name_;
  if (theHold.Holding()) theHold.Put(new LayerNameRestore(this, old));
  name_ = next;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  LayerNameChange change{old.data(), name_.data(), this};
  BroadcastNotification(NOTIFY_LAYER_RENAMED, &change);
  return TRUE;
}

ILayer* ILayer::GetParentLayer() { return dynamic_cast<ILayer*>(parent_); }

BOOL ILayer::SetParentLayer(ILayer* parent) {
  if (this == DefaultLayer()) return FALSE;
  if (parent) {
    if (!InScene(parent)) return FALSE;
    // Walks from the proposed parent to the top; meeting this layer means the link would close a
    // loop. With A under B under C, putting C under A visits A, B, then C and is refused.
    for (ILayer* l = parent; l; l = l->GetParentLayer())
      if (l == this) return FALSE;
  }
  if (parent == GetParentLayer()) return TRUE;
  ReplaceReference(PARENT_REF, parent);
  BroadcastNotification(NOTIFY_LAYER_PARENT_CHANGED, this);
  return TRUE;
}

int ILayer::GetNumOfChildLayers() {
  int n = 0;
  ILayerManager* manager = Manager();
  for (int i = 0; i < manager->GetLayerCount(); ++i)
    if (manager->GetLayer(i)->GetParentLayer() == this) ++n;
  return n;
}

ILayer* ILayer::GetChildLayer(int index) {
  ILayerManager* manager = Manager();
  for (int i = 0; i < manager->GetLayerCount(); ++i) {
    ILayer* layer = manager->GetLayer(i);
    // The index counts down only on children of this layer. With index 1 and children at positions
    // 2 and 5, position 2 lowers it to 0 and position 5 is answered.
    if (layer->GetParentLayer() == this && index-- == 0) return layer;
  }
  return nullptr;
}

BOOL ILayer::AddToLayer(INode* node) {
  if (!node || node->IsRootNode()) return FALSE;
  ILayer* old = node->GetLayer();
  if (old == this) return TRUE;
  node->ReplaceReference(INode::LAYER_REF, this);
  // A node outside the scene changes its layer without a broadcast. The index stays -1 when the
  // manager does not hold this layer.
  if (node->IsInScene()) {
    ILayerManager* manager = Manager();
    short index = -1;
    for (int i = 0; i < manager->GetLayerCount(); ++i)
      if (manager->GetLayer(i) == this) index = static_cast<short>(i);
    NodeLayerChange change{node, old, index, this};
    BroadcastNotification(NOTIFY_NODE_LAYER_CHANGED, &change);
  }
  return TRUE;
}

void ILayer::Nodes(Tab<INode*>& nodes) {
  nodes.SetCount(0);
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    if (node->GetLayer() == this) nodes.Append(node);
    return true;
  });
}

RefResult ILayer::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

IOResult ILayer::Save(ISave* isave) { return SaveNameChunk(isave, kNameChunk, name_); }

IOResult ILayer::Load(ILoad* iload) {
  const IOResult res = LoadNameChunk(iload, kNameChunk, name_);
  if (res != IO_OK) return res;
  // Once the file's references are in place: by then the nodes and child
  // layers that reference this layer are known, and the scene is the one
  // the file goes into.
  const AnimHandle self = Animatable::GetHandleByAnim(this);
  // The callback carries a handle, so a layer deleted before the callbacks run is skipped.
  iload->RegisterPostLoadCallback([self] {
    if (auto* layer = dynamic_cast<ILayer*>(Animatable::GetAnimByHandle(self))) Manager()->JoinLoadedLayer(layer);
  });
  return IO_OK;
}

// ---- ILayerManager

ILayerManager::ILayerManager() {
  // Hold broadcasts nothing, unlike CreateLayer: a listener asking for the manager now would
  // re-enter the static initialization that is still constructing it.
  Hold(new ILayer(L"0"));
  current_ = Animatable::GetHandleByAnim(layers_.front());
}

void ILayerManager::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"LayerManager"); }

int ILayerManager::GetLayerCount() { return static_cast<int>(live_.size()); }

ILayer* ILayerManager::GetLayer(int i) {
  if (i < 0 || i >= GetLayerCount()) return nullptr;
  // The index goes through live_ to a slot. With slot 1 of three emptied, live_ is {0, 2} and
  // index 1 answers the layer in slot 2.
  return static_cast<ILayer*>(layers_[static_cast<std::size_t>(live_[static_cast<std::size_t>(i)])]);
}

ILayer* ILayerManager::GetLayer(const MCHAR* name) {
  if (!name) return nullptr;
  for (ReferenceTarget* l : layers_)
    if (l && static_cast<ILayer*>(l)->GetName() == name) return static_cast<ILayer*>(l);
  return nullptr;
}

int ILayerManager::SlotOf(ILayer* layer) const {
  const auto it = std::find(layers_.begin(), layers_.end(), layer);
  // Emptied slots hold null, so without the test a null layer would be found in the first of them.
  return layer && it != layers_.end() ? static_cast<int>(it - layers_.begin()) : -1;
}

void ILayerManager::Hold(ILayer* layer) {
  // The slot must exist before ReplaceReference, since SetReference ignores an index past the end.
  // SetReference also enters the slot in live_, which is why nothing is added to it here.
  layers_.push_back(nullptr);
  ReplaceReference(static_cast<int>(layers_.size()) - 1, layer);
}

ILayer* ILayerManager::CreateLayer(const MCHAR* name) {
  if (!name || !*name || GetLayer(name)) return nullptr;
  auto* layer = new ILayer(name);
  Hold(layer);
  BroadcastNotification(NOTIFY_LAYER_CREATED, layer);
  return layer;
}

BOOL ILayerManager::AddLayer(ILayer* layer) {
  if (!layer || SlotOf(layer) >= 0 || layer->GetName().str().empty() || GetLayer(layer->GetName().data()))
    return FALSE;
  Hold(layer);
  BroadcastNotification(NOTIFY_LAYER_CREATED, layer);
  return TRUE;
}

BOOL ILayerManager::DeleteLayer(const MCHAR* name) {
  ILayer* layer = GetLayer(name);
  if (!layer || layer == GetLayer(0) || layer == GetCurrentLayer() || layer->GetNumOfChildLayers() > 0)
    return FALSE;
  Tab<INode*> nodes;
  layer->Nodes(nodes);
  if (nodes.Count() > 0) return FALSE;
  // The layer must outlive the notification even when the manager held it
  // alone.
  const bool locked = layer->TestAFlag(A_LOCK_TARGET);
  // The flag's earlier state is remembered so that a lock someone else has set is not cleared
  // below.
  layer->SetAFlag(A_LOCK_TARGET);
  // Empties the slot without removing it, which would renumber the slots after it. Listeners of
  // the broadcast find the layer already gone from the manager.
  ReplaceReference(SlotOf(layer), nullptr, FALSE);
  BroadcastNotification(NOTIFY_LAYER_DELETED, layer);
  if (!locked) {
    layer->ClearAFlag(A_LOCK_TARGET);
    layer->MaybeAutoDelete();
  }
  return TRUE;
}

ILayer* ILayerManager::GetCurrentLayer() {
  auto* layer = dynamic_cast<ILayer*>(Animatable::GetAnimByHandle(current_));
  // A dead handle or a layer without a slot falls back to the default layer. current_ is left
  // alone, so a layer whose creation is undone and redone is current again.
  return layer && SlotOf(layer) >= 0 ? layer : GetLayer(0);
}

BOOL ILayerManager::SetCurrentLayer(const MCHAR* name) {
  ILayer* layer = GetLayer(name);
  if (!layer) return FALSE;
  current_ = Animatable::GetHandleByAnim(layer);
  return TRUE;
}

void ILayerManager::Reset() {
  theHold.Suspend();
  ILayer* keep = GetLayer(0);
  // Each layer is released through ReplaceReference before the lists are cut, so the reference
  // system also forgets the manager as its dependent.
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] && layers_[i] != keep) ReplaceReference(static_cast<int>(i), nullptr);
  layers_.assign(1, keep);
  live_.assign(1, 0);
  // Dropped directly, as SetParentLayer refuses the default layer.
  keep->DeleteReference(ILayer::PARENT_REF);
  current_ = Animatable::GetHandleByAnim(keep);
  theHold.Resume();
}

void ILayerManager::JoinLoadedLayer(ILayer* layer) {
  if (SlotOf(layer) >= 0) return;
  // Reading a file makes no undo records.
  theHold.Suspend();
  ILayer* existing = GetLayer(layer->GetName().data());
  if (existing && existing != GetLayer(0) && GetDuplicateLayerWithoutSameHierarchyOnMerge() &&
      !SameLayerHierarchy(existing, layer)) {
    // Written directly, without SetName's undo record and notifications, as the layer is not in
    // the scene yet. A read "Walls" under "East" that meets a scene "Walls" under "West" becomes
    // "Walls001" if that is free, and the cleared pointer sends it on to Hold.
    layer->name_ = FreeLayerName(layer->GetName());
    existing = nullptr;
  }
  if (existing) existing->TransferReferences(layer, FALSE);
  else Hold(layer);
  theHold.Resume();
}

RefTargetHandle ILayerManager::GetReference(int i) {
  return i >= 0 && i < static_cast<int>(layers_.size()) ? layers_[static_cast<std::size_t>(i)] : nullptr;
}

void ILayerManager::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0 || i >= static_cast<int>(layers_.size())) return;
  ReferenceTarget*& slot = layers_[static_cast<std::size_t>(i)];
  // True only when the slot goes from empty to filled or back; exchanging one layer for another
  // leaves live_ as it is.
  if (!slot != !rtarg) {
    // Finds the place to insert, or the entry to erase, in the ascending list. With live_ {0, 2},
    // refilling slot 1 gives {0, 1, 2}, so a restored layer gets its old position back.
    const auto at = std::lower_bound(live_.begin(), live_.end(), i);
    if (rtarg) live_.insert(at, i);
    else live_.erase(at);
  }
  slot = rtarg;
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
  // Never destroyed: the core interface empties the scene, layers included,
  // from its own static destructor.
  static auto* core = new Interface13;
  return core;
}

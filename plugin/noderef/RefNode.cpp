#include "noderef/RefNode.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "mtl/MtlBase.h"
#include "noderef/LiveRefNodes.h"
#include "noderef/RefNodeError.h"
#include "records/FlagBits.h"
#include "records/RefAnim.h"
#include "scene/INode.h"
#include "scene/LayerManager.h"
#include "util/OperationState.h"
#include "util/StepLabels.h"

#include <new>

namespace {

class RefNodeClassDesc : public KelvaronsClassDesc {
public:
  RefNodeClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFNODE, L"RefNode", REFRECORD_SUPER_CLASS_ID, REFNODE_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefNode); }
};

// The node's layer sits in this reference slot of the node.
constexpr int kNodeLayerRef = 6;

} // namespace

ClassDesc2* GetRefNodeDesc() {
  static RefNodeClassDesc desc;
  return &desc;
}

// ---------------------------------------------------------------------------
// Construction.

RefNode::RefNode() { LiveRefNodes::Add(this); }

RefNode::RefNode(INode* node, KelvaronsHelper* owner) {
  SetOwner(owner);
  loaded_ = TRUE;
  LiveRefNodes::Add(this);
  if (!node) {
    loaded_ = FALSE;
    return;
  }
  try {
    ReplaceReference(0, node);
    recordName_ = MSTR(node->GetName());
    MonitorModifiers();
    RebuildTreeAndRefAnims();
  } catch (const MAXException& e) {
    // The destructor does not run for a constructor that throws: the record
    // may not stay in the list.
    LiveRefNodes::Remove(this);
    ThrowRefNodeError(this, node, MSTR(L"Error Creating RefNode"), StepNone, &e);
  } catch (...) {
    LiveRefNodes::Remove(this);
    ThrowRefNodeError(this, node, MSTR(L"Unknown Error Creating RefNode"), StepNone, nullptr);
  }
}

RefNode::~RefNode() {
  LiveRefNodes::Remove(this);
  // A record the host deleted has every slot emptied before any target is
  // told, so its modifiers go with the rest. Otherwise the host releases the
  // slots one by one, and the entries' modifiers go first: dropping a RefAnim
  // may free a modifier it tracks.
  if (!TestAFlag(A_IS_DELETED)) {
    ClearRefModifiers(true);
    ClearRefModifiers(false);
  }
  DeleteAllRefsFromMe();
  FreeModifierRecords();
}

void RefNode::TakeBackNode(INode* node) {
  // The node it had all along: nothing of the record's tree is rebuilt.
  OperationStateScope state(RefreshingRecord);
  try {
    ReplaceReference(0, node);
  } catch (...) {
  }
}

void RefNode::DropNodeForSceneReset() {
  // Called from a notification handler, which must not throw into the
  // broadcaster.
  try {
    DeleteReference(0);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Host operations.

BaseInterface* RefNode::GetInterface(Interface_ID id) {
  if (id == REFNODE_INTERFACE_ID) return static_cast<RefNodeInterface*>(this);
  return RefBase::GetInterface(id);
}

BOOL RefNode::CanTransferReference(int i) {
  return i >= RefBaseCount() && GetOperationState() == Loading ? TRUE : FALSE;
}

int RefNode::NumRefs() {
  // The host asks for this often: the exclusion block is tested once.
  const int exclusions = rareLists_ ? rareLists_->lights.Count() + rareLists_->holders.Count() : 0;
  return FirstExclLightRef() + 1 + exclusions;
}

// The host searches every slot of a record whenever it releases one (its
// deletion releases them all) and reads a slot around every store, so this
// is read in one pass over the layout, the RefBase part inline, in the order
// of the layout accessors.
RefTargetHandle RefNode::GetReference(int i) {
  // The RefAnim slots, most of a record's, first: one unsigned comparison
  // tells them from the target, the negative indices and the node slots.
  const int base = RefBaseCount();
  if (static_cast<unsigned>(i - 1) < static_cast<unsigned>(base - 1)) return BaseSlotRecord(i);
  if (i == 0) return BaseSlotTarget();
  if (i < 0) return nullptr;
  i -= base;
  if (i == 0) return TestOverrideFlag(OverrideMaterial) ? material_ : nullptr;
  if (i == 1) return parent_;
  i -= 2;
  if (i < children_.Count()) return children_[i];
  i -= children_.Count();
  if (i == 0) return layer_;
  i -= 1;
  for (const RefModifierList* mods : {&wsRefMods_, &osRefMods_}) {
    if (i < mods->Count()) {
      RefModifier* entry = (*mods)[i];
      return entry ? entry->mod : nullptr;
    }
    i -= mods->Count();
  }
  const RefNodeRareLists& excl = RareLists();
  if (i < excl.lights.Count()) return excl.lights[i];
  i -= excl.lights.Count();
  if (i == 0) return objLocDepObject_;
  i -= 1;
  return i < excl.holders.Count() ? excl.holders[i] : nullptr;
}

// Most stores are the RefAnim slots a tree rebuild fills: they go straight
// to the RefBase part, with nothing left to do here after it.
void RefNode::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 0) return;
  if (i == 0) {
    SetTargetSlot(rtarg);
    if (rtarg) CaptureProperties();
    return;
  }
  if (i < RefBaseCount()) return SetBaseSlotRecord(i, rtarg);
  SetNodeSlot(i, rtarg);
}

void RefNode::SetNodeSlot(int i, RefTargetHandle rtarg) {
  if (i == MaterialRef()) {
    if (TestOverrideFlag(OverrideMaterial)) material_ = dynamic_cast<Mtl*>(rtarg);
  } else if (i == ParentRef()) {
    parent_ = rtarg;
  } else if (i < LayerRef()) {
    children_[i - FirstChildRef()] = dynamic_cast<INode*>(rtarg);
  } else if (i == LayerRef()) {
    layer_ = dynamic_cast<ILayer*>(rtarg);
  } else if (i < FirstOSModRef()) {
    if (RefModifier* entry = wsRefMods_[i - FirstWSModRef()]) entry->mod = rtarg;
  } else if (i < FirstExclLightRef()) {
    if (RefModifier* entry = osRefMods_[i - FirstOSModRef()]) entry->mod = rtarg;
  } else if (i < ObjLocDepRef()) {
    rareLists_->lights[i - FirstExclLightRef()] = rtarg;
  } else if (i == ObjLocDepRef()) {
    objLocDepObject_ = rtarg;
  } else if (i < NumRefs()) {
    rareLists_->holders[i - FirstExclHolderRef()] = rtarg;
  }
}

BOOL RefNode::IsRealDependency(ReferenceTarget* target) {
  if (IsPersistReference() || !IsStrippingOperation()) return TRUE;
  if (!target) return TRUE;
  if (target == BaseSlotTarget()) return FALSE;
  const SClass_ID sc = target->SuperClassID();
  // A modifier the reference brought may go with the reference; one added
  // locally (or the recorded whole local stack) stays. A modifier is never
  // the material, the parent or the layer, so those slots are compared only
  // after the list: the deletion of every merged modifier asks this of its
  // node's record, met cold, and they lie a cache line away from the list.
  if (sc == WSM_CLASS_ID || sc == OSM_CLASS_ID) {
    const RefModifierList& list = sc == WSM_CLASS_ID ? wsRefMods_ : osRefMods_;
    for (RefModifier* entry : list)
      if (entry && entry->mod == target)
        return entry->state == ModStateLocal || entry->state == ModStateFullStack ? TRUE : FALSE;
  }
  if (target == material_ || target == parent_) return TRUE;
  if (sc == BASENODE_CLASS_ID) return TRUE;
  if (target == layer_) return TRUE;
  if (sc == REFANIM_SUPER_CLASS_ID) {
    RefAnim* record = AsRefAnim(target);
    return record && record->GetFlags() != 0 ? TRUE : FALSE;
  }
  if (sc == LIGHT_CLASS_ID) return FALSE;
  if (target == objLocDepObject_) return TRUE;
  if (RareLists().holders.Find(target) >= 0) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Small accessors.

void RefNode::SetOverrideFlag(DWORD mask, BOOL on, BOOL undoable) {
  SetFlagBits32(this, &overrideFlags_, mask, on, undoable);
}

// An adopted node is the user's own: its record is never pruned.
BOOL RefNode::IsOverridden() {
  return RefBase::IsOverridden() || overrideFlags_ != 0 || adopted_ ? TRUE : FALSE;
}

MSTR RefNode::GetTypeName() { return MSTR(GetString(IDS_CLASS_REFNODE)); }

FPInterfaceDesc* RefNode::GetDesc() { return GetRefNodeInterfaceDesc(); }

void RefNode::SetName(const MSTR& name) {
  recordName_ = name;
  INode* node = GetNode();
  if (!node || TestOverrideFlag(OverrideName) || !GetOwner()) return;
  // The rename is the plug-in's own: the record must not learn it.
  OperationStateScope state(PrefixRename);
  const MSTR prefix = GetNamePrefix();
  MSTR full;
  if (!prefix.isNull()) {
    full = prefix;
    full.Append(L"_");
  }
  full += name;
  node->SetName(full.data());
}

void RefNode::AddFoundExclLight(ReferenceTarget* light) {
  if (light) RareListsToChange().foundLights.Append(light);
}

void RefNode::AddFoundExclHolder(ReferenceTarget* holder, int listIndex) {
  if (!holder) return;
  RefNodeRareLists& excl = RareListsToChange();
  excl.foundHolders.Append(holder);
  excl.foundHolderLists.Append(listIndex);
}

int RefNode::GetExclHolderRefIndex(int i) { return FirstExclHolderRef() + i; }

int RefNode::GetObjLocDepRefIndex() { return ObjLocDepRef(); }

void RefNode::AddSelectionSet(int index) {
  if (!TestOverrideFlag(OverrideSelectionSets)) SetOverrideFlag(OverrideSelectionSets, TRUE, TRUE);
  // A node is in a set once however often the sets are pushed (a batch and
  // the save that follows both push them).
  for (int i = 0; i < selectionSets_.Count(); ++i)
    if (selectionSets_[i] == index) return;
  selectionSets_.Append(index);
}

void RefNode::ForgetSelectionSets() {
  selectionSets_.ZeroCount();
  if (TestOverrideFlag(OverrideSelectionSets)) SetOverrideFlag(OverrideSelectionSets, FALSE, TRUE);
}

void RefNode::RemoveSelectionSet(int index) {
  if (loaded_) return;
  for (int i = selectionSets_.Count() - 1; i >= 0; --i) {
    if (selectionSets_[i] == index) selectionSets_.Delete(i, 1);
    else if (selectionSets_[i] > index) --selectionSets_[i];
  }
}

void RefNode::PurgeNullChildren() {
  for (int i = children_.Count() - 1; i >= 0; --i)
    if (!children_[i]) children_.Delete(i, 1);
}

void RefNode::SetLayerReference() {
  INode* node = GetNode();
  ReplaceReference(LayerRef(), node ? node->GetReference(kNodeLayerRef) : nullptr);
}

RefNodeRareLists& RefNode::RareListsToChange() {
  if (!rareLists_) rareLists_ = std::make_unique<RefNodeRareLists>();
  return *rareLists_;
}

void RefNode::PadExclHolderLists() {
  if (!rareLists_) return;
  RefNodeRareLists& excl = *rareLists_;
  while (excl.holderLists.Count() < excl.holders.Count()) excl.holderLists.Append(0);
}

// ---------------------------------------------------------------------------

RefNode* FindRefNode(Animatable* anim) {
  RefBase* record = FindRefBase(anim);
  if (!record) return nullptr;
  // Its interface, in one call, which node records alone answer: a cast
  // walked both of the record's bases, and asking its class first cost a
  // second call, where a save asks this of every node's parent.
  BaseInterface* found = record->GetInterface(REFNODE_INTERFACE_ID);
  return found ? static_cast<RefNode*>(static_cast<RefNodeInterface*>(found)) : nullptr;
}

void RefNode::LeaveAfterFailure() {
  loaded_ = FALSE;
  loadedRemembered_ = FALSE;
  DeleteReference(0);
}

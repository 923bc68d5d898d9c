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

RefNode::RefNode() : RefBase(NodeRecordKind{}) { LiveRefNodes::Add(this); }

RefNode::RefNode(INode* node, KelvaronsHelper* owner) : RefBase(NodeRecordKind{}) {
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
  // The host asks for this around every store and release: the counts are
  // summed at once, the rare block's only when there is one. The four
  // single slots: material, parent, layer and the local dependency.
  const int count = RefBaseCount() + 4 + children_.Count() + wsRefMods_.Count() + osRefMods_.Count();
  if (!rareLists_) [[likely]]
    return count;
  return count + rareLists_->lights.Count() + rareLists_->holders.Count();
}

// The host searches every slot of a record whenever it releases one (its
// deletion releases them all) and reads a slot around every store, so this
// is read in one pass over the layout, the RefBase part inline, in the order
// of the layout accessors.
RefTargetHandle RefNode::GetReference(int i) {
  // The RefAnim slots, most of a record's, first: one unsigned comparison
  // tells them from the target, the negative indices and the node slots,
  // which are read out of line so that this stays a few loads.
  const int base = RefBaseCount();
  if (static_cast<unsigned>(i - 1) < static_cast<unsigned>(base - 1)) return BaseSlotRecord(i);
  if (i == 0) return BaseSlotTarget();
  return NodeSlot(i - base);
}

// Each list's count is read once, and its entries by position: the count
// has just bounded the index.
[[gnu::noinline]] RefTargetHandle RefNode::NodeSlot(int i) {
  if (i < 0) return nullptr;
  if (i < 2) return i == 0 ? (TestOverrideFlag(OverrideMaterial) ? material_ : nullptr) : parent_;
  i -= 2;
  const int children = children_.Count();
  if (i < children) return children_.begin()[i];
  i -= children;
  if (i == 0) return layer_;
  // The two modifier lists as one run, the world-space entries first.
  const int ws = wsRefMods_.Count();
  const int mods = ws + osRefMods_.Count();
  i -= 1;
  if (i < mods) {
    RefModifier* entry = i < ws ? wsRefMods_.begin()[i] : osRefMods_.begin()[i - ws];
    return entry ? entry->mod : nullptr;
  }
  i -= mods;
  // Without the rare block, the object's local dependency is all that is left.
  if (!rareLists_) return i == 0 ? objLocDepObject_ : nullptr;
  return ExclusionSlot(i);
}

[[gnu::noinline]] RefTargetHandle RefNode::ExclusionSlot(int i) {
  const RefNodeRareLists& excl = *rareLists_;
  const int lights = excl.lights.Count();
  if (i < lights) return excl.lights.begin()[i];
  i -= lights;
  if (i == 0) return objLocDepObject_;
  i -= 1;
  return i < excl.holders.Count() ? excl.holders.begin()[i] : nullptr;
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
  const int base = RefBaseCount();
  if (i < base) return SetBaseSlotRecord(i, rtarg);
  SetNodeSlot(i - base, rtarg);
}

// Laid out as NodeSlot reads; out of line for the same reason.
[[gnu::noinline]] void RefNode::SetNodeSlot(int i, RefTargetHandle rtarg) {
  if (i < 2) {
    if (i == 1) parent_ = rtarg;
    else if (TestOverrideFlag(OverrideMaterial)) material_ = dynamic_cast<Mtl*>(rtarg);
    return;
  }
  i -= 2;
  const int children = children_.Count();
  if (i < children) {
    children_.begin()[i] = dynamic_cast<INode*>(rtarg);
    return;
  }
  i -= children;
  if (i == 0) {
    layer_ = dynamic_cast<ILayer*>(rtarg);
    return;
  }
  const int ws = wsRefMods_.Count();
  const int mods = ws + osRefMods_.Count();
  i -= 1;
  if (i < mods) {
    if (RefModifier* entry = i < ws ? wsRefMods_.begin()[i] : osRefMods_.begin()[i - ws]) entry->mod = rtarg;
    return;
  }
  i -= mods;
  const int lights = rareLists_ ? rareLists_->lights.Count() : 0;
  if (i < lights) {
    rareLists_->lights.begin()[i] = rtarg;
    return;
  }
  i -= lights;
  if (i == 0) {
    objLocDepObject_ = rtarg;
    return;
  }
  i -= 1;
  if (rareLists_ && i < rareLists_->holders.Count()) rareLists_->holders.begin()[i] = rtarg;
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

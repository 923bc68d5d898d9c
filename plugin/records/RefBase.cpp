#include "records/RefBase.h"

#include "entry/ClassIds.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "notify/Notify.h"
#include "records/RefAnim.h"
#include "records/RefBaseHelperLink.h"
#include "records/RefSubAnim.h"
#include "script/Listener.h"
#include "util/OperationState.h"
#include "util/RefMsgsOff.h"

#include <new>

namespace {

class RefBaseClassDesc : public KelvaronsClassDesc {
public:
  RefBaseClassDesc() : KelvaronsClassDesc(IDS_CLASS_REFBASE, L"RefBase", REFRECORD_SUPER_CLASS_ID, REFBASE_CLASS_ID) {}
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new (std::nothrow) RefBase(loading)); }
};

RefBaseHelperLink* HelperLinkOf(KelvaronsHelper* helper) { return dynamic_cast<RefBaseHelperLink*>(helper); }

// The record ReplaceWithRecords is storing, for as long as its store runs:
// SetReference takes a target that is this very record without asking it.
// One store at a time, so no record's layout grows for it.
RefAnim* gStoringRecord = nullptr;

} // namespace

RefBase::RefBase(BOOL) {}

RefBase::~RefBase() {
  // Registered only while a rebuild is pending, which most records never
  // are: a search of the handlers for each record freed would find nothing.
  if (rebuildPending_) UnRegisterNotification(DeferredRebuildProc, this, NOTIFY_KV_DEFERRED_REBUILD);
  // A node record's destructor has let go of every slot already; the host's
  // walk over them all again would find nothing to do.
  bool holds = target_ != nullptr;
  for (int i = 0; i < refAnims_.Count() && !holds; ++i) holds = refAnims_[i] != nullptr;
  if (holds) DeleteAllRefsFromMe();
  FreeSubAnimTree();
}

// ---------------------------------------------------------------------------
// Host operations.

void RefBase::GetClassName(MSTR& s, bool) { s = GetTypeName(); }

BaseInterface* RefBase::GetInterface(Interface_ID id) {
  if (id == REFBASE_INTERFACE_ID) return static_cast<RefBaseInterface*>(this);
  return ReferenceTarget::GetInterface(id);
}

int RefBase::NumRefs() { return 1 + refAnims_.Count(); }

RefTargetHandle RefBase::GetReference(int i) {
  if (i == 0) return target_;
  if (i < 1 || i > refAnims_.Count()) return nullptr;
  return refAnims_[i - 1];
}

void RefBase::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) return SetTargetSlot(rtarg);
  if (i < 1 || i > refAnims_.Count()) return;
  SetBaseSlotRecord(i, rtarg);
}

void RefBase::SetTargetSlot(RefTargetHandle rtarg) {
  if (target_) RemoveAnimProperty(target_, this);
  target_ = rtarg;
  if (target_) {
    AddAnimProperty(target_, this);
    if (GetOperationState() == Idle) RebuildTreeForNewTarget();
  }
}

// Out of line, so that the stores of a tree's records keep no frame.
[[gnu::noinline]] void RefBase::StoreSlotRecord(RefAnim*& slot, RefTargetHandle rtarg) {
  if (slot) slot->SetOwner(nullptr);
  slot = rtarg == gStoringRecord ? gStoringRecord : AsRefAnim(rtarg);
  if (slot) slot->SetOwner(this);
}

void RefBase::SetBaseSlotRecord(int i, RefTargetHandle rtarg) {
  // Every record added to or dropped from the table passes here: the entry
  // is found once (in place: the caller checked the index), the old record
  // let go and the new one pointed at it. Nearly all are the records a tree
  // made, each stored into an empty slot and known to be a record.
  RefAnim*& slot = refAnims_.begin()[i - 1];
  if (!slot && rtarg && rtarg == gStoringRecord) {
    slot = gStoringRecord;
    slot->SetOwner(this);
    return;
  }
  StoreSlotRecord(slot, rtarg);
}

void RefBase::ReplaceWithRecords(std::span<const std::pair<int, RefAnim*>> records) {
  // Put back also when a store throws: a record left named here could be
  // freed and its address reused by a target of another type.
  RefAnim* const previous = gStoringRecord;
  try {
    for (const auto& [slot, record] : records) {
      gStoringRecord = record;
      ReplaceReference(slot, record);
    }
  } catch (...) {
    gStoringRecord = previous;
    throw;
  }
  gStoringRecord = previous;
}

void RefBase::RebuildTreeForNewTarget() {
  // The host is half way through storing the reference: a failure here must
  // not stop it from telling the new target of its dependent. Without a tree
  // the next rebuild starts from nothing.
  try {
    RebuildSubAnimTree();
  } catch (const MAXException& e) {
    FreeSubAnimTree();
    WriteNotifyError(&e);
  } catch (...) {
    FreeSubAnimTree();
    WriteNotifyError(nullptr);
  }
}

BOOL RefBase::IsRealDependency(ReferenceTarget* target) {
  if (IsPersistReference() || !IsStrippingOperation()) return TRUE;
  if (target && target == target_) return FALSE;
  if (target && target->SuperClassID() == REFANIM_SUPER_CLASS_ID) {
    RefAnim* record = AsRefAnim(target);
    return record && record->GetFlags() != 0;
  }
  return TRUE;
}

ReferenceTarget* RefBase::Clone(RemapDir& remap) {
  auto* copy = new RefBase;
  BaseClone(this, copy, remap);
  return copy;
}

void RefBase::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  auto* source = dynamic_cast<RefBase*>(from);
  auto* copy = dynamic_cast<RefBase*>(to);
  if (!source || !copy || source == copy) return;
  const int count = source->refAnims_.Count();
  copy->refAnims_.SetCount(count);
  for (int i = 0; i < count; ++i) copy->refAnims_[i] = nullptr;
  for (int i = 0; i < count; ++i) {
    RefAnim* record = source->refAnims_[i];
    if (record && record->GetFlags() != 0) copy->ReplaceReference(i + 1, remap.CloneRef(record));
  }
}

// ---------------------------------------------------------------------------
// Record operations.

BOOL RefBase::ShouldResetRefAnim(RefAnim*, int) { return TRUE; }

void RefBase::Collect() {
  if (dirty_) Refresh();
  CollectRefAnims();
  if (dirty_) Refresh();
}

void RefBase::CaptureProperties() {}

void RefBase::Override() {
  BusyScope busy(*this);
  OverrideRefAnims();
}

void RefBase::Update(ReferenceTarget* newTarget) {
  ReplaceReference(0, newTarget);
  if (!target_) return;
  DropUnchangedRefAnims();
  Override();
  CaptureProperties();
  RebuildTreeAndRefAnims();
}

void RefBase::Remember() {
  if (target_) Collect();
}

void RefBase::RestoreAfterSave() {}

void RefBase::ApplyNamePrefix(const MCHAR*) {}

MSTR RefBase::GetNamePrefix() {
  RefBaseHelperLink* helper = HelperLinkOf(owner_);
  return helper ? helper->GetNamePrefix() : MSTR();
}

BOOL RefBase::IsOverridden() {
  for (RefAnim* record : refAnims_)
    if (record && record->GetFlags() != 0) return TRUE;
  return FALSE;
}

BOOL RefBase::IsNested() {
  RefBaseHelperLink* helper = HelperLinkOf(owner_);
  return helper ? helper->IsNested() : FALSE;
}

Animatable* RefBase::GetRootAnim() { return target_; }

void RefBase::PrintInfo(int mode) {
  the_listener->wputs(L"RefAnims: ");
  if (mode == 1) {
    for (int i = 0; i < refAnims_.Count(); ++i) {
      the_listener->printf(L"\n\nRefAnim: %d", i);
      the_listener->flush();
      if (RefAnim* record = refAnims_[i]) record->PrintInfo();
      else the_listener->wputs(L"\nNULL\n");
      the_listener->flush();
    }
  } else {
    the_listener->printf(L"%d", refAnims_.Count());
  }
  the_listener->wputs(L"\n");
  the_listener->flush();
}

MSTR RefBase::GetInfo() {
  MSTR text;
  text.printf(L"RefAnims: %d", refAnims_.Count());
  return text;
}

void RefBase::PruneRefAnims(BOOL keepAll) {
  if (!keepAll) DropUnchangedRefAnims();
}

MSTR RefBase::GetTypeName() { return MSTR(GetString(IDS_CLASS_REFBASE)); }

BOOL RefBase::IsPersistReference() {
  RefBaseHelperLink* helper = HelperLinkOf(owner_);
  return helper ? helper->GetPersistRef() : FALSE;
}

// ---------------------------------------------------------------------------
// The "RefBase" mixin.

int RefBase::NumRefAnims() { return refAnims_.Count(); }

ReferenceTarget* RefBase::GetRefAnim(int index) {
  if (index < 0 || index >= refAnims_.Count()) return nullptr;
  return refAnims_[index];
}

// ---------------------------------------------------------------------------
// Free functions.

RefBase* FindRefBase(Animatable* anim) {
  // Records alone answer their property id.
  return static_cast<RefBase*>(FindAnimProperty(anim, REFBASE_PROPERTY_ID));
}

bool HasNodeRecord(Animatable* anim) {
  RefBase* record = FindRefBase(anim);
  // Any record claiming the node record's class counts too.
  return record && (record->nodeRecord_ || record->ClassID() == REFNODE_CLASS_ID);
}

AnimProperty* FindAnimProperty(Animatable* anim, DWORD id) { return anim ? anim->GetAProp(id) : nullptr; }

void AddAnimProperty(Animatable* anim, AnimProperty* prop) {
  if (anim) anim->AddAProp(prop);
}

BOOL RemoveAnimProperty(Animatable* anim, AnimProperty* prop) {
  if (!anim || !prop || !anim->RemoveAProp(prop)) return FALSE;
  if (!prop->DontDelete()) delete prop;
  return TRUE;
}

RefResult ReplaceReferenceQuiet(ReferenceMaker* maker, int which, RefTargetHandle target) {
  if (!maker) return REF_FAIL;
  RefMsgsOff off;
  return maker->ReplaceReference(which, target);
}

ClassDesc2* GetRefBaseDesc() {
  static RefBaseClassDesc desc;
  return &desc;
}

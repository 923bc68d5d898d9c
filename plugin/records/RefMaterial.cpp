/*
 * Keeps a material's merged name, local name and flag word in step with the live material.
 * Messages from the material pass through NotifyRefChanged to HandleRefMessage, where the
 * operation state decides whether they are acted on, put off or dropped. LearnRename stores the
 * user's names and flags, which ExpectedName, ApplyNamePrefix and Update read back to tell local
 * renames from the prefix logic's own and to name a fresh material. Save and Load carry the same
 * three fields through the scene file.
 */
#include "records/RefMaterial.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "mtl/MtlBase.h"
#include "mtl/MtlBaseLib.h"
#include "records/FlagBits.h"
#include "scene/Interface.h"
#include "script/Listener.h"
#include "util/NameNumbering.h"
#include "util/OperationState.h"
#include "util/RecordIdentity.h"
#include "util/ReferenceError.h"

#include <new>

namespace {

class RefMaterialClassDesc : public KelvaronsClassDesc {
public:
  RefMaterialClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFMATERIAL, L"RefMaterial", REFRECORD_SUPER_CLASS_ID, REFMATERIAL_CLASS_ID) {}
  // A failed allocation gives null instead of an exception. The cast comes before the conversion
  // to void*, so the pointer handed out is that of the Animatable base.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new (std::nothrow) RefMaterial(loading)); }
};

// Part ids of the structure messages: one the record ignores, one that asks
// for a comparison at the next collect.
constexpr PartID kIgnoredPart = 0x20000000;
constexpr PartID kLaterComparePart = 214;

// Prefix "ref" and base "Steel" give "ref_Steel"; an empty prefix gives "Steel", with no
// underscore in front.
MSTR Prefixed(const MSTR& prefix, const MSTR& base) {
  if (prefix.isNull()) return base;
  MSTR name = prefix;
  name.Append(L"_");
  name += base;
  return name;
}

} // namespace

RefMaterial::RefMaterial(BOOL loading) : RefBase(loading) {}

RefMaterial::RefMaterial(Mtl* material, KelvaronsHelper* owner) {
  SetOwner(owner);
  try {
    ReplaceReference(0, material);
    // Read back from the reference, not taken from the argument: with no material held, the name
    // stays empty and no tree is built.
    if (Mtl* held = GetMaterial()) {
      materialName_ = held->GetName();
      RebuildTreeAndRefAnims();
    }
  } catch (const MAXException& e) {
    ThrowRefMaterialError(this, material, MSTR(L"Error Creating RefMaterial"), &e);
  } catch (...) {
    ThrowRefMaterialError(this, material, MSTR(L"Unknown Error Creating RefMaterial"));
  }
}

// Null both for an empty record and for a target that is no Mtl, so callers test the result.
Mtl* RefMaterial::GetMaterial() { return dynamic_cast<Mtl*>(GetTarget()); }

// ---------------------------------------------------------------------------
// Host operations.

Animatable* RefMaterial::SubAnim(int) { return GetTarget(); }

MSTR RefMaterial::SubAnimName(int, bool) { return MSTR(L"Material"); }

BOOL RefMaterial::IsRealDependency(ReferenceTarget* target) {
  if (IsPersistReference()) return TRUE;
  // The null test matters while the record is empty: a null target would otherwise equal
  // GetTarget() and be answered as if it were the material.
  if (!target || target != GetTarget()) return RefBase::IsRealDependency(target);
  if (IsStrippingOperation()) return (materialFlags_ & OverriddenLocDep) != 0;
  return TRUE;
}

ReferenceTarget* RefMaterial::Clone(RemapDir& remap) {
  auto* copy = new RefMaterial;
  BaseClone(this, copy, remap);
  copy->materialName_ = materialName_;
  if (materialFlags_ & OverriddenName) copy->overriddenName_ = overriddenName_;
  // Copied directly, without SetMaterialFlag: a new object has no earlier flags for an undo to
  // bring back.
  copy->materialFlags_ = materialFlags_;
  return copy;
}

IOResult RefMaterial::Save(ISave* isave) {
  IOResult res = SaveVersionChunk(isave);
  if (res != IO_OK) return res;

  isave->BeginChunk(kMaterialNameChunk);
  res = isave->WriteWString(materialName_.data());
  // The chunk is closed before the result is tested, so a failed write does not leave it open. The
  // chunks below do the same.
  isave->EndChunk();
  if (res != IO_OK) return res;

  ULONG nb = 0;
  isave->BeginChunk(kMaterialFlagsChunk);
  res = isave->Write(&materialFlags_, sizeof(materialFlags_), &nb);
  isave->EndChunk();
  if (res != IO_OK) return res;

  if (materialFlags_ & OverriddenName) {
    isave->BeginChunk(kOverriddenNameChunk);
    res = isave->WriteWString(overriddenName_.data());
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return SaveRefAnimCountChunk(isave);
}

IOResult RefMaterial::Load(ILoad* iload) {
  IOResult res;
  // IO_END from OpenChunk is the normal way out. An error inside the loop breaks with res still
  // holding it, so the one test after the loop tells the two apart.
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kMaterialNameChunk || id == kOverriddenNameChunk) {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) (id == kMaterialNameChunk ? materialName_ : overriddenName_) = MSTR(text);
    } else if (id == kMaterialFlagsChunk) {
      ULONG nb = 0;
      res = iload->Read(&materialFlags_, sizeof(materialFlags_), &nb);
    } else if (IsRefBaseChunk(id)) {
      // An id that no branch knows leaves res at IO_OK, and CloseChunk then passes over its data.
      res = LoadRefBaseChunk(iload, id);
    }
    const IOResult closed = iload->CloseChunk();
    // The close result counts only when the read succeeded, so the first error is the one
    // reported.
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res != IO_END) {
    // While loading the table holds only empty entries: this empties it.
    DropUnchangedRefAnims();
    return res;
  }
  // As for every record: the tree is built again once the whole file is in.
  const AnimHandle handle = Animatable::GetHandleByAnim(this);
  // The callback captures a handle and not this, because the record may be deleted before the load
  // ends; the lookup then gives null and nothing is rebuilt.
  iload->RegisterPostLoadCallback([handle] {
    auto* record = dynamic_cast<RefMaterial*>(Animatable::GetAnimByHandle(handle));
    if (record && record->GetTarget() && GetOperationState() == Idle) record->RebuildSubAnimTree();
  });
  return IO_OK;
}

RefResult RefMaterial::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  // Whatever fails here must not reach the host's message dispatch.
  try {
    // partID is passed on by value, so the host's own variable is left unchanged.
    HandleRefMessage(hTarget, partID, message);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefMaterial::HandleRefMessage(RefTargetHandle hTarget, PartID partID, RefMessage message) {
  Mtl* material = GetMaterial();
  const bool fromMaterial = hTarget && hTarget == GetTarget();
  const OperationState state = GetOperationState();
  if (state == Loading) {
    // Accepted without the fromMaterial test, unlike the structure message below; it needs only
    // that the record holds a material.
    if (message == REFMSG_KV_MATERIAL_RENAMED && material) {
      // The load renamed the material to clear a name clash in the library.
      overriddenName_ = material->GetName();
      SetMaterialFlag(OverriddenName);
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && fromMaterial) {
      DeferRebuild();
    }
    return;
  }
  if (state != Idle || !fromMaterial) return;
  if (IsHoldRestoring()) {
    // Undo and redo are never learned as local changes.
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) RebuildSubAnimTree();
    return;
  }
  if (message == REFMSG_NODE_NAMECHANGE) {
    LearnRename();
    return;
  }
  if (message != REFMSG_CONTROLREF_CHANGE && message != REFMSG_SUBANIM_STRUCTURE_CHANGED &&
      message != REFMSG_KV_HOST_EVENT)
    return;
  if (partID == kIgnoredPart) return;
  if (partID == kLaterComparePart) SetDirty();
  else Refresh();
}

// ---------------------------------------------------------------------------
// Names.

MSTR RefMaterial::ExpectedName() {
  const MSTR& base = (materialFlags_ & OverriddenName) ? overriddenName_ : materialName_;
  return Prefixed(GetNamePrefix(), base);
}

void RefMaterial::LearnRename() {
  Mtl* material = GetMaterial();
  if (!material) return;
  // Once this flag is set, each later rename is stored whole and no longer compared with the
  // expected name.
  if (materialFlags_ & NameUnprefixed) {
    overriddenName_ = material->GetName();
    return;
  }
  // The renames the prefix logic makes give the expected name.
  if (material->GetName() == ExpectedName()) return;
  if (!(materialFlags_ & OverriddenName)) SetMaterialFlag(OverriddenName);
  // Without NameUnprefixed the stored name must be bare, since ApplyNamePrefix puts the prefix in
  // front again: a kept "ref_Gold" would come back as "ref_ref_Gold".
  overriddenName_ = material->GetName();
  if (StripNamePrefix(GetNamePrefix(), overriddenName_)) SetMaterialFlag(NameUnprefixed);
}

void RefMaterial::ApplyNamePrefix(const MCHAR* prefix) {
  if (materialFlags_ & NameUnprefixed) return;
  Mtl* material = GetMaterial();
  if (!material) return;
  const MSTR& base = (materialFlags_ & OverriddenName) ? overriddenName_ : materialName_;
  material->SetName(Prefixed(MSTR(prefix), base));
}

void RefMaterial::SetMaterialFlag(USHORT flag) { SetFlagBits16(this, &materialFlags_, flag, 1, TRUE); }

// ---------------------------------------------------------------------------
// Record operations.

void RefMaterial::Collect() {
  try {
    // An undo or redo gives the material back a name without the record
    // learning it: the local name is read again from the material, which
    // shows the user's latest one.
    if (materialFlags_ & OverriddenName) LearnRename();
    RefBase::Collect();
  } catch (const MAXException& e) {
    ThrowRefMaterialError(this, nullptr, MSTR(L"Error Collecting RefMaterial"), &e);
  } catch (...) {
    ThrowRefMaterialError(this, nullptr, MSTR(L"Unknown Error Collecting RefMaterial"));
  }
}

void RefMaterial::Update(ReferenceTarget* newTarget) {
  auto* material = dynamic_cast<Mtl*>(newTarget);
  // A target that is no material leaves the record and the library as they were.
  if (!material) return;
  try {
    BusyScope busy(*this);
    // The old material must be fetched before ReplaceReference, after which GetMaterial answers
    // the new one. The loop runs to the end, so several entries holding the old material are all
    // changed.
    if (Mtl* old = GetMaterial()) {
      // The library keeps its places: each entry of the old material now
      // holds the new one.
      MtlBaseLib* library = GetCOREInterface()->GetSceneMtls();
      for (int i = 0; i < library->Count(); ++i)
        if ((*library)[i] == old) library->SetEntry(i, material);
    }
    ReplaceReference(0, material);
    if (materialFlags_ & OverriddenName) material->SetName(overriddenName_);
    // The order matters: unchanged records go first, so that only local edits are left to put on
    // the new material, and the tree is rebuilt last. materialName_ is not touched, so it stays
    // the key for matching.
    DropUnchangedRefAnims();
    Override();
    CaptureProperties();
    RebuildTreeAndRefAnims();
  } catch (const MAXException& e) {
    ThrowRefMaterialError(this, material, MSTR(L"Error Updating RefMaterial"), &e);
  } catch (...) {
    ThrowRefMaterialError(this, material, MSTR(L"Unknown Error Updating RefMaterial"));
  }
}

BOOL RefMaterial::IsOverridden() {
  // A rename alone counts as an override, even with no property changed: flags of 2 give a nonzero
  // mask.
  return RefBase::IsOverridden() || (materialFlags_ & (OverriddenLocDep | OverriddenName | NameUnprefixed)) != 0;
}

// ---------------------------------------------------------------------------
// Diagnostics.

void RefMaterial::PrintInfo(int mode) {
  const int identity = RecordIdentity(GetTarget());
  if (mode == 1) {
    the_listener->wputs(L"\n\n***************************\nRefMaterial: ");
    // The name goes out through wputs and not as a printf format, so a percent sign in it is
    // printed as it stands.
    the_listener->wputs(materialName_.data());
    the_listener->printf(L" - %d\n\n", identity);
    // Prints the masked bit, not 0 or 1: a set OverriddenName shows as 2. GetInfo does the same.
    the_listener->printf(L"\nOverriddenName:  - %d", materialFlags_ & OverriddenName);
    the_listener->printf(L"\nOverriddenLocDep:  - %d", materialFlags_ & OverriddenLocDep);
    the_listener->flush();
  } else {
    the_listener->wputs(L"\nRefMaterial: ");
    the_listener->wputs(materialName_.data());
    the_listener->printf(L" - %d\n", identity);
  }
  RefBase::PrintInfo(mode);
}

MSTR RefMaterial::GetInfo() {
  MSTR text(L"Material Name: ");
  text += materialName_;
  text.AppendFormat(L" - %d\n\n", RecordIdentity(GetTarget()));
  text.AppendFormat(L"\nOverriddenName:  - %d", materialFlags_ & OverriddenName);
  text.AppendFormat(L"\nOverriddenLocDep:  - %d", materialFlags_ & OverriddenLocDep);
  text += RefBase::GetInfo();
  return text;
}

MSTR RefMaterial::GetTypeName() { return MSTR(GetString(IDS_CLASS_REFMATERIAL)); }

// The descriptor is built on the first call and shared by later ones; it has static storage, so
// callers must not delete it.
ClassDesc2* GetRefMaterialDesc() {
  static RefMaterialClassDesc desc;
  return &desc;
}

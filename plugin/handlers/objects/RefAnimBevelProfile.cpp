/*
 * Keeps a record bound to a bevel-profile modifier and carries local changes of its profile, and
 * of the data behind its reference 3, over a reload. NotifyRefChanged and Collect detect the
 * changes and set the override flags. Override puts the kept objects into the modifier found by
 * path, then calls Bind, which leaves the overridden references alone; SetAnim uses the same Bind
 * with nothing kept. The override flags are saved and cloned with the record, since they decide
 * which references survive the next re-bind.
 */
#include "handlers/objects/RefAnimBevelProfile.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/IParamBlock2.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimBevelProfileClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBevelProfileClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BEVEL_PROFILE, L"RefAnimBevelProfile", REFANIM_SUPER_CLASS_ID,
                           RefAnimBevelProfile::kClassID) {}
  // The cast to Animatable comes before the type is lost, so the void pointer can be turned back
  // into an Animatable. When memory runs out the answer is null, not an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBevelProfile()); }
};

constexpr Class_ID kBevelProfileClassID(0x7A4202D0, 0x11961722);
constexpr ParamID kEditProfileParam = 6;

// The modifier's reference i, or null.
ReferenceTarget* RefOf(ReferenceTarget* mod, int i) { return mod && i < mod->NumRefs() ? mod->GetReference(i) : nullptr; }

} // namespace

RefTargetHandle RefAnimBevelProfile::GetReference(int i) {
  switch (i) {
  case 1: return profile_;
  case 2: return sections_;
  case 3: return block_;
  case 4: return outline_;
  // Indexes of 0 and below go to the base's reference 0; above 4 there is nothing to answer.
  default: return i <= 0 ? RefAnim::GetReference(0) : nullptr;
  }
}

void RefAnimBevelProfile::SetReference(int i, RefTargetHandle rtarg) {
  switch (i) {
  case 1: profile_ = rtarg; break;
  case 2: sections_ = rtarg; break;
  case 3: block_ = rtarg; break;
  case 4: outline_ = rtarg; break;
  default:
    if (i <= 0) RefAnim::SetReference(0, rtarg);
  }
}

BOOL RefAnimBevelProfile::CanTransferReference(int i) {
  return i >= 1 && i <= 4 ? TRUE : RefAnim::CanTransferReference(i);
}

BOOL RefAnimBevelProfile::IsRealDependency(ReferenceTarget* target) {
  if (target == profile_) return TRUE;
  if (target == sections_) return sectionsOverridden_ ? TRUE : FALSE;
  if (target == block_) return FALSE;
  if (target == GetAnim()) return TestFlag(LocDep) ? TRUE : FALSE;
  return TRUE;
}

bool RefAnimBevelProfile::EditsProfile() {
  // A missing block, or an object that is no IParamBlock2, counts as parameter off.
  auto* block = dynamic_cast<IParamBlock2*>(block_);
  return block && block->GetInt(kEditProfileParam, 0, 0) != 0;
}

RefResult RefAnimBevelProfile::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                                RefMessage message, BOOL) {
  try {
    // Messages that arrive while an operation runs or while undo restores are not taken as local
    // edits, so they must not mark the record.
    if (GetOperationState() != Idle || IsHoldRestoring()) return REF_STOP;
    if (!EditsProfile() || sectionsOverridden_ || message != REFMSG_CHANGE || partID != kDataPart) return REF_STOP;
    if (!hTarget) return REF_STOP;
    if (hTarget == profile_ || hTarget == block_ || hTarget == outline_) {
      // A change of one of these objects reaches the record directly and again through the
      // modifier. The direct message sets pending_ to 1, the modifier's echo clears it, and the
      // next modifier message, with pending_ at 0, counts as an edit. This relies on the direct
      // message coming first.
      pending_ = 1;
    } else if (hTarget == GetAnim() && pending_) {
      pending_ = 0;
    } else if (hTarget == GetAnim() || hTarget == sections_) {
      if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
      sectionsOverridden_ = 1;
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimBevelProfile::Bind(ReferenceTarget* mod, bool keepProfile, bool keepSections) {
  RefAnim::SetAnim(mod);
  if (!mod) return;
  if (!keepProfile) ReplaceReference(1, RefOf(mod, 1));
  if (!keepSections) ReplaceReference(2, RefOf(mod, 3));
  ReplaceReference(3, RefOf(mod, 0));
  ReplaceReference(4, RefOf(mod, 2));
}

void RefAnimBevelProfile::SetAnim(ReferenceTarget* anim) { Bind(anim, false, false); }

void RefAnimBevelProfile::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* mod = GetAnim();
  if (!mod) return;
  ReferenceTarget* profile = RefOf(mod, 1);
  // Null counts as a profile too: one taken out of the modifier differs from the kept one, and
  // Override later puts the null back.
  if (profile == profile_) return;
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  profileOverridden_ = 1;
  ReplaceReference(1, profile);
}

void RefAnimBevelProfile::Override(Animatable* root) {
  if (TestFlag(Replaced)) return;
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != kBevelProfileClassID)
    return;
  ReferenceTarget* mod = AsRefTarget(found);
  if (!mod) return;
  if (TestFlag(Modified)) {
    if (profileOverridden_ && RefOf(mod, 1) != profile_) mod->ReplaceReference(1, profile_);
    // Unlike the profile, a null is not put back here, and the modifier must be large enough to
    // have a reference 3.
    if (sectionsOverridden_ && sections_ && mod->NumRefs() > 3 && mod->GetReference(3) != sections_) {
      mod->ReplaceReference(3, sections_);
      // Tells the dependents of the data that it changed. The record is one of them, but
      // sectionsOverridden_ is already set, so its NotifyRefChanged ignores the message.
      sections_->NotifyDependents(FOREVER, kDataPart, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr);
    }
  }
  // Every reference is taken again from the fresh modifier but the
  // overridden ones: a record bound by reference 0 alone would keep the old
  // profile (and a block that dies), and the next Collect would take the
  // fresh profile for a local swap.
  Bind(mod, profileOverridden_ != 0, sectionsOverridden_ != 0);
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimBevelProfile::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteInt(isave, kProfileOverriddenChunk, profileOverridden_);
  if (res == IO_OK) res = WriteInt(isave, kSectionsOverriddenChunk, sectionsOverridden_);
  return res;
}

IOResult RefAnimBevelProfile::Load(ILoad* iload) {
  IOResult res;
  // Chunks may come in any order, and one with an unknown id is skipped by closing it. If a flag
  // chunk is absent, that flag keeps its value. IO_END is the normal way out of the loop.
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kProfileOverriddenChunk: res = iload->Read(&profileOverridden_, sizeof(profileOverridden_), &nb); break;
    case kSectionsOverriddenChunk: res = iload->Read(&sectionsOverridden_, sizeof(sectionsOverridden_), &nb); break;
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimBevelProfile::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBevelProfile;
  BaseClone(this, copy, remap);
  // Done after BaseClone, so that nothing bound there can replace the overrides. The copy shares
  // the profile object with the original, while the data of reference 2 goes through the remap;
  // pending_ starts at 0 in the copy.
  if (profileOverridden_) copy->ReplaceReference(1, profile_);
  if (sectionsOverridden_ && sections_) copy->ReplaceReference(2, remap.CloneRef(sections_));
  copy->profileOverridden_ = profileOverridden_;
  copy->sectionsOverridden_ = sectionsOverridden_;
  return copy;
}

MSTR& RefAnimBevelProfile::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BEVEL_PROFILE); }

ClassDesc2* GetRefAnimBevelProfileDesc() {
  static RefAnimBevelProfileClassDesc desc;
  return &desc;
}

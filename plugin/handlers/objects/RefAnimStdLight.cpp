/*
 * Keeps a light's settings as bits and values, notices which of them the user changes, and carries
 * those changes over to the light found after a reload. SetAnim takes the baseline;
 * NotifyRefChanged then routes each message to a Compare method, which sets a bit in mask_ and
 * updates the kept value. The include/exclude list is compared in Collect instead. Override
 * consults the flags: a Replaced light goes back whole, a Modified record writes its masked
 * settings, and any other record takes a new baseline. lightFlag_ gates the switches, types and
 * shadow generator, while list, viewports and target name are handled without it.
 */
#include "handlers/objects/RefAnimStdLight.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/LookThroughViews.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/LightObject.h"
#include "records/FlagBits.h"
#include "records/KindClassifier.h"
#include "scene/INode.h"
#include "util/ModifierStack.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimStdLightClassDesc : public KelvaronsClassDesc {
public:
  RefAnimStdLightClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_STD_LIGHT, L"RefAnimStdLight", REFANIM_SUPER_CLASS_ID,
                           RefAnimStdLight::kClassID) {}
  // A failed allocation yields null instead of an exception. The cast comes before the conversion
  // to void*, so the pointer handed out is that of the Animatable part.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimStdLight()); }
};

// One on/off setting: its bit (mask and value), reader and writer.
struct LightSwitch {
  DWORD bit;
  BOOL (*get)(GenLight&);
  void (*set)(GenLight&, BOOL);
};

// The setter argument is a whole call expression that uses the lambda's own parameter "on", which
// lets a setter with extra arguments, such as SetConeDisplay, fit the same table. The getter's
// result is reduced to TRUE or FALSE.
#define KV_SWITCH(bit, getter, setter)                                                                                 \
  LightSwitch { bit, [](GenLight& l) { return l.getter() ? TRUE : FALSE; }, [](GenLight& l, BOOL on) { l.setter; } }

// In the table's order; the global shadow switch (0x4) is compared on its
// own.
const LightSwitch kSwitches[] = {
    KV_SWITCH(0x1, GetUseLight, SetUseLight(on)),
    KV_SWITCH(0x2, GetShadow, SetShadow(on)),
    KV_SWITCH(0x4, GetUseGlobal, SetUseGlobal(on)),
    KV_SWITCH(0x8, GetUseAttenNear, SetUseAttenNear(on)),
    KV_SWITCH(0x10, GetAttenNearDisplay, SetAttenNearDisplay(on)),
    KV_SWITCH(0x20, GetUseAtten, SetUseAtten(on)),
    KV_SWITCH(0x40, GetAttenDisplay, SetAttenDisplay(on)),
    KV_SWITCH(0x80, GetConeDisplay, SetConeDisplay(on, TRUE)),
    KV_SWITCH(0x100, GetOvershoot, SetOvershoot(on)),
    LightSwitch{0x200, [](GenLight& l) { return l.GetSpotShape() == 1 ? TRUE : FALSE; },
                [](GenLight& l, BOOL on) { l.SetSpotShape(on ? 1 : 0); }},
    KV_SWITCH(0x400, GetAffectDiffuse, SetAffectDiffuse(on)),
    KV_SWITCH(0x800, GetAffectSpecular, SetAffectSpecular(on)),
    KV_SWITCH(0x1000, GetAmbientOnly, SetAmbientOnly(on)),
    KV_SWITCH(0x2000, GetProjector, SetProjector(on)),
};

#undef KV_SWITCH

// Index 2 is the row with bit 0x4. A row inserted or moved ahead of it would make
// CompareShadowFlag read another switch while still storing it under kGlobalShadowBit.
const LightSwitch& GlobalShadowSwitch() { return kSwitches[2]; }

} // namespace

GenLight* RefAnimStdLight::Light() { return dynamic_cast<GenLight*>(GetAnim()); }

RefTargetHandle RefAnimStdLight::GetReference(int i) { return i < 1 ? RefAnim::GetReference(i) : shadow_; }

void RefAnimStdLight::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(i, rtarg);
  else shadow_ = rtarg;
}

// Override copies an edited list out of the tracked light and takes an edited generator from
// shadow_, so each counts as a real dependency once its mask bit is set. Without such a bit the
// fresh light supplies the data, and the old object is not needed for it.
BOOL RefAnimStdLight::IsRealDependency(ReferenceTarget* target) {
  if (target && target == GetAnim()) return TestFlag(LocDep | Replaced) || (mask_ & kExclusionBit) ? TRUE : FALSE;
  if (target && target == shadow_) return (mask_ & kShadowGeneratorBit) ? TRUE : FALSE;
  return RefAnim::IsRealDependency(target);
}

void RefAnimStdLight::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!GetAnim()) return;
  // Has to be set before Snapshot, which does nothing while lightFlag_ is 0.
  lightFlag_ = IsSupportedLightClass(GetAnim()) ? 1 : 0;
  Snapshot();
  ReadExclusions();
  UpdateTargetName();
}

void RefAnimStdLight::Snapshot() {
  GenLight* light = lightFlag_ ? Light() : nullptr;
  if (light) {
    // Rebuilt from zero: a light that is on and casts shadows, with every other switch off, gives
    // 0x1 | 0x2 = 0x3. mask_ is not touched, so settings already marked stay marked.
    values_ = 0;
    for (const LightSwitch& s : kSwitches)
      if (s.get(*light)) values_ |= s.bit;
    type_ = light->Type();
    decay_ = light->GetDecayType();
    // Goes through ReplaceReference rather than assigning shadow_, so that the dependency is
    // registered; SetReference then stores the pointer.
    ReplaceReference(1, light->GetShadowGenerator());
  }
}

void RefAnimStdLight::ReadExclusions() {
  auto* light = dynamic_cast<LightObject*>(GetAnim());
  ExclList* list = light ? light->GetExclList() : nullptr;
  if (!list) return;
  exclFlags_ = static_cast<BYTE>(list->GetFlags() & (EXCL_INCLUDE | EXCL_AFFECT_ILLUM | EXCL_AFFECT_SHADOWS));
  exclNodes_.clear();
  for (int i = 0; i < list->Count(); ++i) exclNodes_.push_back(Animatable::GetHandleByAnim((*list)[i]));
}

void RefAnimStdLight::UpdateTargetName() {
  // Cleared first, so a light without a target does not keep the name of an earlier one.
  targetName_.reset();
  if (INode* target = LookAtTargetOf(CarryingNode(*this))) targetName_ = TargetNameOf(target);
}

RefResult RefAnimStdLight::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  try {
    if (!hTarget || hTarget != GetAnim()) return REF_STOP;
    if (GetOperationState() != Idle) {
      // Outside Idle, ordinary changes are not taken for edits. A structure change of a supported
      // light is the exception, and all its settings are then compared at once.
      if (lightFlag_ && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        CompareProperties();
        CompareShadowFlag();
        CompareMapRef();
      }
      return REF_STOP;
    }
    // During an undo or redo the light's present state becomes the baseline again. Comparing
    // instead would mark the restored values as new edits.
    if (IsHoldRestoring()) {
      // The kept list stays: it is what the file gave, and an undo of some
      // other edit must not make a local list edit look like the file's.
      Snapshot();
      UpdateTargetName();
      return REF_STOP;
    }
    if (lightFlag_) {
      if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        CompareMapRef();
        return REF_STOP;
      }
      if (message != REFMSG_CHANGE) return REF_STOP;
      // CompareProperties leaves out the global shadow switch, so the two branches together cover
      // the table: the settings part checks the other thirteen switches, type and decay, and any
      // other part checks bit 0x4.
      if (partID == kLightSettingsPart) CompareProperties();
      else CompareShadowFlag();
    } else if (message != REFMSG_CHANGE) {
      return REF_STOP;
    }
    // Reached on REFMSG_CHANGE for supported and unsupported lights alike, since the target name
    // is kept for both.
    TrackTarget(*this, targetName_);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimStdLight::Mark(DWORD bit, int hold) {
  // The bit and Modified are tested separately, because either may be set already; repeated edits
  // of one setting then add no further undo records. The kept value is left to the caller.
  if (!(mask_ & bit)) SetFlagBits32(this, &mask_, bit, TRUE, hold);
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, hold);
}

void RefAnimStdLight::CompareProperties() {
  GenLight* light = Light();
  if (!light) return;
  for (const LightSwitch& s : kSwitches) {
    if (s.bit == kGlobalShadowBit) continue;
    const bool now = s.get(*light) != FALSE;
    // Example: values_ is 0x3 and the user turns the light off. For bit 0x1 the light says false
    // and the record true, so the bit is marked and values_ becomes 0x2. A second message finds
    // both equal and does nothing.
    if (now == ((values_ & s.bit) != 0)) continue;
    Mark(s.bit, TRUE);
    SetFlagBits32(this, &values_, s.bit, now ? TRUE : FALSE, FALSE);
  }
  if (light->Type() != type_) {
    Mark(kTypeBit, TRUE);
    type_ = light->Type();
  }
  if (light->GetDecayType() != decay_) {
    Mark(kDecayBit, FALSE);
    decay_ = light->GetDecayType();
  }
}

void RefAnimStdLight::CompareShadowFlag() {
  GenLight* light = Light();
  if (!light) return;
  const bool now = GlobalShadowSwitch().get(*light) != FALSE;
  if (now == ((values_ & kGlobalShadowBit) != 0)) return;
  Mark(kGlobalShadowBit, TRUE);
  SetFlagBits32(this, &values_, kGlobalShadowBit, now ? TRUE : FALSE, FALSE);
}

void RefAnimStdLight::CompareMapRef() {
  // Runs before the generator test because that test may return early, and a structure change
  // should still reveal a changed global shadow switch.
  CompareShadowFlag();
  GenLight* light = Light();
  if (!light || light->GetShadowGenerator() == shadow_) return;
  // The bit is set before the reference is replaced, so IsRealDependency answers TRUE for the new
  // generator as soon as shadow_ holds it.
  if (!(mask_ & kShadowGeneratorBit)) SetFlagBits32(this, &mask_, kShadowGeneratorBit, TRUE, TRUE);
  ReplaceReference(1, light->GetShadowGenerator());
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimStdLight::CompareExclusions() {
  // Once the list is known to be edited it is not compared again; LocDep is merely raised anew at
  // each Collect.
  if (mask_ & kExclusionBit) {
    SetFlag(LocDep, TRUE, FALSE);
    return;
  }
  auto* light = dynamic_cast<LightObject*>(GetAnim());
  ExclList* list = light ? light->GetExclList() : nullptr;
  if (!list) return;
  // Flags and count come first, and the loop stops at the first mismatch, so exclNodes_ is not
  // indexed when the sizes differ. Order matters: kept A, B against live B, A is a difference.
  bool same = (list->GetFlags() & (EXCL_INCLUDE | EXCL_AFFECT_ILLUM | EXCL_AFFECT_SHADOWS)) == exclFlags_ &&
              static_cast<std::size_t>(list->Count()) == exclNodes_.size();
  for (int i = 0; same && i < list->Count(); ++i)
    same = (*list)[i] == dynamic_cast<INode*>(Animatable::GetAnimByHandle(exclNodes_[static_cast<std::size_t>(i)]));
  if (same) return;
  // exclNodes_ keeps the old baseline. From here on the tracked light's own list holds the edit,
  // and Override copies it from there.
  SetFlag(Modified | LocDep, TRUE, FALSE);
  mask_ |= kExclusionBit;
}

void RefAnimStdLight::Collect(Animatable* root) {
  // The base call may change LocDep, so it has to precede CompareExclusions, which sets that bit
  // for an edited list.
  RefAnim::Collect(root);
  CompareExclusions();
  CollectViewports(*this, viewports_, ViewKind::Spot);
}

void RefAnimStdLight::WriteSettings(GenLight& light) {
  // Masked bits go from the record to the light, the others from the light to the record. With
  // mask_ 0x2, values_ 0x1 and a light that has only 0x2 on, bit 0x1 is cleared in values_ and the
  // light's shadow switch is turned off; values_ ends as 0.
  for (const LightSwitch& s : kSwitches) {
    const bool now = s.get(light) != FALSE;
    if (!(mask_ & s.bit)) {
      SetFlagBits32(this, &values_, s.bit, now ? TRUE : FALSE, FALSE);
      continue;
    }
    const bool kept = (values_ & s.bit) != 0;
    if (now != kept) s.set(light, kept ? TRUE : FALSE);
  }
  if (!(mask_ & kTypeBit)) type_ = light.Type();
  else if (light.Type() != type_) light.SetType(type_);
  if (!(mask_ & kDecayBit)) decay_ = light.GetDecayType();
  else if (light.GetDecayType() != decay_) light.SetDecayType(decay_);
  if (!(mask_ & kShadowGeneratorBit)) ReplaceReference(1, light.GetShadowGenerator());
  else if (light.GetShadowGenerator() != shadow_) light.SetShadowGenerator(dynamic_cast<ShadowType*>(shadow_));
}

void RefAnimStdLight::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // When the path leads to nothing, the record stays as it is, with its mask and kept values ready
  // for a later reload.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found) return;
  if (TestFlag(Replaced)) {
    auto* kept = dynamic_cast<Object*>(GetAnim());
    if (!kept) return;
    if (!parent || parent->SuperClassID() != BASENODE_CLASS_ID) {
      RefAnim::Override(root);
      return;
    }
    // The kept light goes back into the node and the record stays bound to
    // it: the light at the path has just left the node, and the kept light
    // already carries every local setting.
    SetBaseObject(static_cast<INode*>(parent), kept);
    UpdateTargetName();
    SetPathByNumber(used, FALSE);
    return;
  }
  if (found->SuperClassID() != LIGHT_CLASS_ID) return;
  auto* fresh = dynamic_cast<LightObject*>(found);
  if (!fresh) return;
  if (TestFlag(Modified)) {
    // Judged again for the fresh light, whose class may differ from the one the record followed
    // before.
    lightFlag_ = IsSupportedLightClass(fresh) ? 1 : 0;
    auto* light = dynamic_cast<GenLight*>(fresh);
    if (lightFlag_ && light) WriteSettings(*light);
    if (mask_ & kExclusionBit) {
      // GetAnim() still gives the old light here, so the list must be copied before
      // RefAnim::SetAnim binds the fresh one. When both are the same object, there is nothing to
      // copy.
      auto* tracked = dynamic_cast<LightObject*>(GetAnim());
      ExclList* from = tracked && tracked != fresh ? tracked->GetExclList() : nullptr;
      ExclList* to = fresh->GetExclList();
      // The copy leaves out the entries of nodes deleted since: the
      // reference's own nodes were deleted at the unload, and their records
      // have put the fresh nodes into the list by now.
      if (from && to) {
        to->SetNodes(from->GetNodes());
        for (const ULONG flag : {EXCL_INCLUDE, EXCL_AFFECT_ILLUM, EXCL_AFFECT_SHADOWS})
          to->SetFlag(flag, from->TestFlag(flag));
      }
    }
    ApplyViewports(*this, viewports_, ViewKind::Spot, fresh);
    // The base version is called on purpose: this class's SetAnim would also reread the exclusions
    // and so replace the baseline of an edited list.
    RefAnim::SetAnim(fresh);
    if (!(mask_ & kExclusionBit)) ReadExclusions();
    UpdateTargetName();
  } else {
    // Nothing was edited: everything kept is the fresh light's, so that the
    // next change is judged against what the file gave.
    SetAnim(fresh);
  }
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimStdLight::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  ULONG nb = 0;
  // After the first failure the remaining calls do nothing, so res reports the original error.
  const auto write = [&](USHORT id, const void* data, ULONG size) {
    if (res != IO_OK) return;
    isave->BeginChunk(id);
    res = isave->Write(data, size, &nb);
    isave->EndChunk();
  };
  const int types[2] = {type_, decay_};
  write(kMaskChunk, &mask_, sizeof(mask_));
  write(kValueChunk, &values_, sizeof(values_));
  write(kTypesChunk, types, sizeof(types));
  write(kLightFlagChunk, &lightFlag_, sizeof(lightFlag_));
  if (res == IO_OK && targetName_) {
    isave->BeginChunk(kTargetNameChunk);
    res = isave->WriteWString(targetName_->data());
    isave->EndChunk();
  }
  write(kViewportChunk, &viewports_, sizeof(viewports_));
  return res;
}

IOResult RefAnimStdLight::Load(ILoad* iload) {
  // The name chunk is written only when a name is held, so its absence has to leave the record
  // without one.
  targetName_.reset();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kMaskChunk: res = iload->Read(&mask_, sizeof(mask_), &nb); break;
    case kValueChunk: res = iload->Read(&values_, sizeof(values_), &nb); break;
    case kTypesChunk: {
      int types[2] = {0, 0};
      res = iload->Read(types, sizeof(types), &nb);
      if (res == IO_OK) {
        type_ = types[0];
        decay_ = types[1];
      }
      break;
    }
    case kLightFlagChunk: res = iload->Read(&lightFlag_, sizeof(lightFlag_), &nb); break;
    case kTargetNameChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) targetName_ = MSTR(text);
      break;
    }
    case kViewportChunk: res = iload->Read(&viewports_, sizeof(viewports_), &nb); break;
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  // The list is not saved: it is read from the light once the file's
  // references are back, else the first collect would take the file's own
  // list for a local edit.
  const AnimHandle self = Animatable::GetHandleByAnim(this);
  // The callback holds a handle instead of this: if the record is gone by the time it runs, the
  // lookup fails and nothing is read.
  iload->RegisterPostLoadCallback([self] {
    if (auto* record = dynamic_cast<RefAnimStdLight*>(Animatable::GetAnimByHandle(self))) record->ReadExclusions();
  });
  return IO_OK;
}

ReferenceTarget* RefAnimStdLight::Clone(RemapDir& remap) {
  auto* copy = new RefAnimStdLight;
  BaseClone(this, copy, remap);
  copy->mask_ = mask_;
  copy->values_ = values_;
  copy->type_ = type_;
  copy->decay_ = decay_;
  // The copy refers to the same generator object through its own reference 1; the generator itself
  // is not duplicated here.
  copy->ReplaceReference(1, shadow_);
  return copy;
}

MSTR& RefAnimStdLight::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.AppendFormat(L"\nOverride Mask: 0x%X\nValues: 0x%X\nType: %d\nDecay: %d\nExclusions: %d\nViewports: 0x%X\nTarget: %s",
                    static_cast<unsigned>(mask_), static_cast<unsigned>(values_), type_, decay_,
                    static_cast<int>(exclNodes_.size()), static_cast<unsigned>(viewports_),
                    targetName_ ? targetName_->data() : L"none");
  return text;
}

MSTR& RefAnimStdLight::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_STD_LIGHT); }

ClassDesc2* GetRefAnimStdLightDesc() {
  static RefAnimStdLightClassDesc desc;
  return &desc;
}

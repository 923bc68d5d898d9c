/*
 * Keeps one material's name, viewport map and small display settings, notes which of them differ
 * locally, and puts those back after a reload. Capture fills the kept values; CompareSettings at
 * Collect and NotifyRefChanged while Idle find differences and set bits in mask_; Override writes
 * the masked settings and re-reads the others. The viewport map goes its own way: it is reference
 * 1, Override only registers the record for it, and PostOverride activates it and lets
 * NotifyRefChanged re-activate it during the rest of the load. The loops over settings all run
 * through kSettings, which ties each mask bit to its place on the material.
 */
#include "handlers/objects/RefAnimMtl.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "mtl/MtlBase.h"
#include "records/FlagBits.h"
#include "scene/Interface.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimMtlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMtlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MTL, L"RefAnimMtl", REFANIM_SUPER_CLASS_ID,
                           RefAnimMtl::kClassID) {}
  // The cast to Animatable* settles which base address goes into the void*, since the pointer type
  // is lost from here on. A failed allocation yields null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMtl()); }
};

// Where one setting lives on the material and in the record.
struct SettingPlace {
  RefAnimMtl::Setting setting;
  const MCHAR* label;
  int flag;      // the material flag of a switch, else 0
  int shift;     // the first bit of a three-bit field, else -1
  BYTE valueBit; // the kept value bit of a switch, else 0
};

// A row with neither flag nor shift falls into the G-buffer id branch of ReadSetting and
// WriteSetting, so loops over this table must deal with ActiveMap before calling either. The value
// bits are saved as they stand, so changing one changes the meaning of records already on disk.
constexpr SettingPlace kSettings[] = {
    {RefAnimMtl::SampleType, L"sampleType, ", 0, MtlBase::kSampleTypeShift, 0},
    {RefAnimMtl::Backlight, L"backlight, ", MtlBase::kBacklight, -1, 0x01},
    {RefAnimMtl::Background, L"background, ", MtlBase::kBackground, -1, 0x02},
    {RefAnimMtl::SampleUVTiling, L"sampleUVTiling, ", 0, MtlBase::kSampleUVTilingShift, 0},
    {RefAnimMtl::VideoColorCheck, L"videoColorCheck, ", MtlBase::kVideoColorCheck, -1, 0x04},
    {RefAnimMtl::GBufferId, L"id, ", 0, -1, 0},
    {RefAnimMtl::ActiveMap, L"activeMtlBase, ", 0, -1, 0},
    {RefAnimMtl::HardwareDisplay, L"hardwareDisplay, ", MtlBase::kHardwareDisplay, -1, 0x10},
    {RefAnimMtl::HdEnabled, L"hdEnabled, ", MtlBase::kHdEnabled, -1, 0x20},
    {RefAnimMtl::MtlDisplay, L"mtlDisplay, ", MtlBase::kMtlDisplay, -1, 0x80},
};

// A setting without a row gets the first one, so the returned reference is valid for any argument.
const SettingPlace& PlaceOf(RefAnimMtl::Setting setting) {
  for (const SettingPlace& place : kSettings)
    if (place.setting == setting) return place;
  return kSettings[0];
}

} // namespace

// ---------------------------------------------------------------------------
// References.

RefTargetHandle RefAnimMtl::GetReference(int i) { return i < 1 ? RefAnim::GetReference(i) : viewportMap_; }

// A target that is not a MtlBase is kept as null.
void RefAnimMtl::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(i, rtarg);
  else viewportMap_ = dynamic_cast<MtlBase*>(rtarg);
}

BOOL RefAnimMtl::IsRealDependency(ReferenceTarget* target) {
  if (target && target == viewportMap_) return TestFlag(Toggled) != 0;
  return RefAnim::IsRealDependency(target);
}

Mtl* RefAnimMtl::GetMaterial() { return dynamic_cast<Mtl*>(GetAnim()); }

// ---------------------------------------------------------------------------
// Settings.

int RefAnimMtl::ReadSetting(Mtl* mtl, Setting setting) const {
  const SettingPlace& place = PlaceOf(setting);
  if (place.flag) return mtl->TestMtlFlag(place.flag) ? 1 : 0;
  // Needs the masked bits themselves from TestMtlFlag, not just 0 or 1. The second mask drops sign
  // bits that the right shift could bring in if the field reached the top bit of the int.
  if (place.shift >= 0) return (mtl->TestMtlFlag(MtlBase::kFieldMask << place.shift) >> place.shift) & MtlBase::kFieldMask;
  // Only the low byte counts: an id of 300 reads as 44.
  return static_cast<int>(mtl->GetGBufID() & 0xFF);
}

int RefAnimMtl::GetKeptValue(Setting setting) const {
  switch (setting) {
  case SampleType: return sampleType_;
  case SampleUVTiling: return sampleUVTiling_;
  case GBufferId: return gbufID_;
  case ActiveMap: return viewportMap_ ? 1 : 0;
  default: return (values_ & PlaceOf(setting).valueBit) ? 1 : 0;
  }
}

void RefAnimMtl::KeepSetting(Setting setting, int value) {
  switch (setting) {
  case SampleType: sampleType_ = static_cast<BYTE>(value); break;
  case SampleUVTiling: sampleUVTiling_ = static_cast<BYTE>(value); break;
  case GBufferId: gbufID_ = static_cast<BYTE>(value); break;
  // The map is reference 1 and is changed through ReplaceReference by the callers, so there is no
  // value to keep here.
  case ActiveMap: break;
  default: SetFlagBits8(this, &values_, PlaceOf(setting).valueBit, value, FALSE); break;
  }
}

void RefAnimMtl::WriteSetting(Mtl* mtl, Setting setting) const {
  const SettingPlace& place = PlaceOf(setting);
  const int value = GetKeptValue(setting);
  if (place.flag) {
    mtl->SetMtlFlag(place.flag, value);
  } else if (place.shift >= 0) {
    // SetMtlFlag only adds bits here, so the old field has to go first: writing 1 over 6 would
    // otherwise give 7. For a value of 0 the clearing alone does the work.
    mtl->ClearMtlFlag(MtlBase::kFieldMask << place.shift);
    mtl->SetMtlFlag(value << place.shift);
  } else {
    mtl->SetGBufID(static_cast<ULONG>(value));
  }
}

void RefAnimMtl::Capture(Mtl* mtl) {
  // Goes through ReplaceReference so that the reference system knows of the dependency. mask_ and
  // Toggled are not touched by a capture.
  ReplaceReference(1, mtl->GetActiveTexmap());
  for (const SettingPlace& place : kSettings)
    if (place.setting != ActiveMap) KeepSetting(place.setting, ReadSetting(mtl, place.setting));
}

// Compares with the last kept value, not with the file's. If sample type 1 is kept and the
// material now has 3, then 3 is kept and bit 0x001 set; going back to 1 is a further difference at
// the next Collect, and the bit stays set.
void RefAnimMtl::CompareSettings() {
  Mtl* mtl = GetMaterial();
  if (!mtl) return;
  bool changed = false;
  for (const SettingPlace& place : kSettings) {
    if (place.setting == ActiveMap) continue;
    // Ids are compared by the byte that is kept: an id above 255 that
    // nobody changed is no local change.
    const int now = ReadSetting(mtl, place.setting);
    if (now == GetKeptValue(place.setting)) continue;
    KeepSetting(place.setting, now);
    SetFlagBits16(this, &mask_, place.setting, TRUE, FALSE);
    changed = true;
  }
  if (changed && !TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
}

void RefAnimMtl::ReactivateTexmap() {
  Mtl* mtl = GetMaterial();
  if (!mtl) return;
  // With no kept map, or one that is not a Texmap, the cast gives null and the map now shown is
  // switched off instead.
  if (auto* kept = dynamic_cast<Texmap*>(viewportMap_)) GetCOREInterface()->ActivateTexture(kept, mtl, -1);
  else GetCOREInterface()->DeActivateTexture(mtl->GetActiveTexmap(), mtl, -1);
}

// ---------------------------------------------------------------------------
// Record operations.

void RefAnimMtl::SetAnim(ReferenceTarget* anim) {
  // The base binds first, because GetMaterial below looks the material up through GetAnim.
  RefAnim::SetAnim(anim);
  if (Mtl* mtl = GetMaterial()) {
    name_ = mtl->GetName();
    Capture(mtl);
  }
}

void RefAnimMtl::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // Ends the re-activation that PostOverride started, so later load messages leave the viewport
  // map alone.
  reactivate_ = 0;
  CompareSettings();
}

void RefAnimMtl::Override(Animatable* root) {
  if (TestFlag(Modified | Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // If the path no longer leads to a material, nothing is written and the record keeps its state
  // and its values.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->SuperClassID() != MATERIAL_CLASS_ID)
    return;
  auto* mtl = dynamic_cast<Mtl*>(found);
  if (!mtl) return;

  // The owner's own material keeps the name its record gives it.
  if (TestFlag(Renamed) && GetPath().Count() > 1) mtl->SetName(name_);
  else name_ = mtl->GetName();

  // With mask_ 0x003 the sample type and backlight are written to the material, while the other
  // settings, the viewport map included, are taken from it.
  if (TestFlag(Toggled)) {
    for (const SettingPlace& place : kSettings) {
      const bool masked = (mask_ & place.setting) != 0;
      if (place.setting == ActiveMap) {
        // Nothing is activated yet; reference 1 keeps the local map until PostOverride shows it.
        if (masked) RegisterWithHelper();
        else ReplaceReference(1, mtl->GetActiveTexmap());
      } else if (masked) {
        WriteSetting(mtl, place.setting);
      } else {
        KeepSetting(place.setting, ReadSetting(mtl, place.setting));
      }
    }
  } else {
    Capture(mtl);
  }
  // The base version is called on purpose. This class's own SetAnim would run Capture and replace
  // the kept viewport map with the one the file shows, before PostOverride could use it.
  RefAnim::SetAnim(mtl);
  SetPathByNumber(used, FALSE);
}

void RefAnimMtl::PostOverride() {
  ReactivateTexmap();
  // Raised after the first activation, so from here on NotifyRefChanged answers load messages that
  // find another map shown.
  reactivate_ = 1;
}

// Every path returns REF_STOP, and exceptions are logged here so that none escapes into the code
// that sent the message.
RefResult RefAnimMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  try {
    Mtl* mtl = GetMaterial();
    if (TestFlag(Modified | Replaced) || !mtl || hTarget != GetAnim()) return REF_STOP;
    const OperationState state = GetOperationState();
    // Nothing is learnt outside Idle, so what a load assigns does not become a local change.
    // Comparing with the kept map ends the re-activation once that map is shown.
    if (state != Idle) {
      // A map the load assigns may take the viewport from the kept one.
      if (state == Loading && message == REFMSG_SUBANIM_STRUCTURE_CHANGED && reactivate_ == 1 &&
          mtl->GetActiveTexmap() != viewportMap_)
        ReactivateTexmap();
      return REF_STOP;
    }
    if (message == REFMSG_CHANGE && partID == 0x40) {
      Texmap* shown = mtl->GetActiveTexmap();
      // The message can arrive with the same map still shown; without this test it would count as
      // an override.
      if (shown == viewportMap_) return REF_STOP;
      ReplaceReference(1, shown);
      if (!TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
      SetFlagBits16(this, &mask_, ActiveMap, TRUE, FALSE);
    } else if (message == REFMSG_NODE_NAMECHANGE) {
      // The owner's own material's name is its owner's to learn (prefix
      // renames included): the record only follows it.
      if (IsHoldRestoring() || GetPath().Count() <= 1) {
        // Undo and redo end here too, so restoring a name does not raise Renamed.
        name_ = mtl->GetName();
      } else if (mtl->GetName() != name_) {
        name_ = mtl->GetName();
        if (!TestFlag(Renamed)) SetFlag(Renamed, TRUE, TRUE);
      }
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// ---------------------------------------------------------------------------
// Files and copies.

IOResult RefAnimMtl::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  isave->BeginChunk(kNameChunk);
  res = isave->WriteWString(name_.data());
  isave->EndChunk();
  if (res != IO_OK) return res;
  ULONG nb = 0;
  const BYTE fields[3] = {sampleType_, sampleUVTiling_, gbufID_};
  isave->BeginChunk(kSettingsChunk);
  res = isave->Write(&mask_, sizeof(mask_), &nb);
  if (res == IO_OK) res = isave->Write(&values_, sizeof(values_), &nb);
  if (res == IO_OK) res = isave->Write(fields, sizeof(fields), &nb);
  // The chunk is closed even after a failed write, which keeps the nesting balanced; the error is
  // returned afterwards.
  isave->EndChunk();
  return res;
}

// Chunks with unknown ids are passed over by CloseChunk. IO_END is the normal way out of the loop
// and is reported as IO_OK.
IOResult RefAnimMtl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kNameChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) name_ = MSTR(text);
      break;
    }
    case kSettingsChunk: {
      // Read into a local array, so the three byte fields change together or not at all. The read
      // order must match Save.
      BYTE fields[3] = {0, 0, 0};
      res = ReadValue(iload, mask_);
      if (res == IO_OK) res = ReadValue(iload, values_);
      if (res == IO_OK) res = ReadValue(iload, fields);
      if (res == IO_OK) {
        sampleType_ = fields[0];
        sampleUVTiling_ = fields[1];
        gbufID_ = fields[2];
      }
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimMtl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMtl;
  BaseClone(this, copy, remap);
  copy->name_ = name_;
  // The clone is set through ReplaceReference on the copy, which makes the copy a dependent of the
  // map.
  if (viewportMap_) copy->ReplaceReference(1, remap.CloneRef(viewportMap_));
  return copy;
}

// ---------------------------------------------------------------------------
// Reports.

MSTR& RefAnimMtl::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.Append(L"\nMtl overrides: ");
  for (const SettingPlace& place : kSettings)
    if (mask_ & place.setting) text.Append(place.label);
  return text;
}

MSTR& RefAnimMtl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MTL); }

ClassDesc2* GetRefAnimMtlDesc() {
  static RefAnimMtlClassDesc desc;
  return &desc;
}

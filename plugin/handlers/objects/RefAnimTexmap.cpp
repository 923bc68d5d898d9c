/*
 * Tracks a texture map's name and id separately from edits of the map as a whole. SetAnim takes
 * both as a baseline; NotifyRefChanged raises Renamed or marks the record Modified, and Collect
 * raises Toggled when the id differs. Override leaves a Modified or Replaced record to RefAnim and
 * otherwise settles name and id one by one, each flag deciding whether the record or the reloaded
 * map supplies the value.
 */
#include "handlers/objects/RefAnimTexmap.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "mtl/MtlBase.h"
#include "params/IParamBlock2.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimTexmapClassDesc : public KelvaronsClassDesc {
public:
  RefAnimTexmapClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_TEXMAP, L"RefAnimTexmap", REFANIM_SUPER_CLASS_ID,
                           RefAnimTexmap::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimTexmap()); }
};

// Ids are kept and compared by this byte alone: 0x105 becomes 0x05, so a change from 0x105 to
// 0x205 is not noticed.
BYTE LowByte(ULONG id) { return static_cast<BYTE>(id & 0xFF); }

} // namespace

BOOL RefAnimTexmap::IsRealDependency(ReferenceTarget*) { return TestFlag(Modified | Replaced | LocDep) != 0; }

RefResult RefAnimTexmap::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                          BOOL) {
  try {
    auto* map = dynamic_cast<MtlBase*>(GetAnim());
    // Once the record is Modified or Replaced, the whole map is put back at a reload, so single
    // edits need no tracking.
    if (GetOperationState() != Idle || TestFlag(Modified | Replaced) || !map || hTarget != GetAnim())
      return REF_STOP;
    if (message == REFMSG_NODE_NAMECHANGE) {
      // Compared before name_ is overwritten. During an undo the name still follows the map, but
      // the flag is not raised, so the restored name is not taken for a new edit.
      const bool renamed = map->GetName() != name_;
      name_ = map->GetName();
      if (renamed && !IsHoldRestoring() && !TestFlag(Renamed)) SetFlag(Renamed, TRUE, TRUE);
    } else if (message == kMapEditedMessage && map->ClassID() == kEditedMapClass) {
      MarkModified();
    } else if (message == REFMSG_CHANGE && map->ClassID() == kWatchedBlockMapClass) {
      IParamBlock2* block = map->GetParamBlock(0);
      // REFMSG_CHANGE alone does not say what changed; the block's last notified parameter narrows
      // it down to the watched one.
      if (block && block->LastNotifyParamID() == kWatchedParam) MarkModified();
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimTexmap::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (auto* map = dynamic_cast<MtlBase*>(anim)) {
    name_ = map->GetName();
    gbufID_ = LowByte(map->GetGBufID());
  }
}

void RefAnimTexmap::Collect(Animatable* root) {
  RefAnim::Collect(root);
  auto* map = dynamic_cast<MtlBase*>(GetAnim());
  if (!map || LowByte(map->GetGBufID()) == gbufID_) return;
  // The new id becomes the baseline even when Toggled is already set, so Override writes the
  // latest one.
  gbufID_ = LowByte(map->GetGBufID());
  if (!TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
}

void RefAnimTexmap::Override(Animatable* root) {
  if (TestFlag(Modified | Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->SuperClassID() != TEXMAP_CLASS_ID)
    return;
  auto* map = dynamic_cast<MtlBase*>(found);
  if (!map) return;
  // Example: with Toggled set, Renamed clear and gbufID_ 5, a reloaded map with id 0 gets id 5,
  // while name_ takes the name from the file.
  if (TestFlag(Renamed)) map->SetName(name_);
  else name_ = map->GetName();
  if (TestFlag(Toggled)) map->SetGBufID(gbufID_);
  else gbufID_ = LowByte(map->GetGBufID());
  // Name and id are settled above, so binding through the base class is enough.
  RefAnim::SetAnim(map);
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimTexmap::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  isave->BeginChunk(kNameChunk);
  res = isave->WriteWString(name_.data());
  isave->EndChunk();
  if (res != IO_OK) return res;
  ULONG nb = 0;
  isave->BeginChunk(kGBufIDChunk);
  res = isave->Write(&gbufID_, sizeof(gbufID_), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimTexmap::Load(ILoad* iload) {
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
    case kGBufIDChunk: {
      ULONG nb = 0;
      res = iload->Read(&gbufID_, sizeof(gbufID_), &nb);
      break;
    }
    // An unknown chunk is not an error: CloseChunk below moves past it.
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END is the normal way out of the loop; any other code is a real failure and is passed on.
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimTexmap::Clone(RemapDir& remap) {
  auto* copy = new RefAnimTexmap;
  BaseClone(this, copy, remap);
  copy->name_ = name_;
  // A Toggled copy writes its kept id at its next reload: it must be the
  // id the user set, not 0.
  copy->gbufID_ = gbufID_;
  return copy;
}

MSTR& RefAnimTexmap::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_TEXMAP); }

ClassDesc2* GetRefAnimTexmapDesc() {
  // Built on the first call and shared by later ones, so the returned pointer stays valid and the
  // caller must not delete it.
  static RefAnimTexmapClassDesc desc;
  return &desc;
}

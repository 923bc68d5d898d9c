/*
 * Implements what materials and maps share: renaming with undo, copying, and saving and loading of
 * the name, flag word and G-buffer id. Renames, first made or replayed by undo, end in the same
 * message to the dependents, while loading and copying set the fields silently. Materials also
 * search their parameter blocks for the displayed map and turn a changed map parameter into a
 * structure message.
 */
#include "MtlBase.h"

#include "io/NameChunk.h"
#include "params/IParamBlock2.h"
#include "undo/Hold.h"

// Puts a material's or map's former name back. It names the object by
// handle, so it does nothing once the object is gone.
class MtlNameRestore : public RestoreObj {
public:
  MtlNameRestore(MtlBase* mtl, MSTR before, MSTR after)
      : handle_(Animatable::GetHandleByAnim(mtl)), before_(std::move(before)), after_(std::move(after)) {}
  void Restore(int) override { Put(before_); }
  void Redo() override { Put(after_); }
  MSTR Description() override { return MSTR(L"MtlNameRestore"); }

private:
  void Put(const MSTR& name) {
    auto* mtl = dynamic_cast<MtlBase*>(Animatable::GetAnimByHandle(handle_));
    if (!mtl) return;
    // Set directly rather than through SetName, so that replaying a rename puts no further record
    // on the hold.
    mtl->name_ = name;
    mtl->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  }

  AnimHandle handle_;
  MSTR before_;
  MSTR after_;
};

namespace {

// Materials and maps count apart: after two new materials and one new map, the next names are
// "Material #3" and "Map #2". Names already in use are not looked at.
int nextMaterialNumber = 1;
int nextMapNumber = 1;

} // namespace

void MtlBase::SetName(MSTR name) {
  if (name == name_) return;
  // The record copies both names, so it has to be made before name_ is overwritten and name is
  // moved from.
  if (theHold.Holding()) theHold.Put(new MtlNameRestore(this, name_, name));
  name_ = std::move(name);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

RefResult MtlBase::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

void MtlBase::CopyBaseInto(MtlBase* copy) const {
  // The flag word goes over whole, including bits that Save would mask out.
  copy->name_ = name_;
  copy->mtlFlags_ = mtlFlags_;
  copy->gbufID_ = gbufID_;
}

IOResult MtlBase::Save(ISave* isave) {
  IOResult res = SaveNameChunk(isave, kNameChunk, name_);
  ULONG nb = 0;
  if (res == IO_OK) {
    const int flags = mtlFlags_ & kSavedMtlFlags;
    isave->BeginChunk(kFlagsChunk);
    res = isave->Write(&flags, sizeof(flags), &nb);
    // The chunk is closed even when the write failed, keeping begin and end paired; the failure
    // then skips the next chunk and is returned.
    isave->EndChunk();
  }
  if (res == IO_OK) {
    isave->BeginChunk(kGBufIDChunk);
    res = isave->Write(&gbufID_, sizeof(gbufID_), &nb);
    isave->EndChunk();
  }
  return res;
}

IOResult MtlBase::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kNameChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK) name_ = MSTR(text);
      break;
    }
    case kFlagsChunk: {
      int flags = 0;
      res = iload->Read(&flags, sizeof(flags), &nb);
      // Only the saved bits come from the file: a current word of 0x1 and a stored 0x80000 give
      // 0x80001.
      if (res == IO_OK) mtlFlags_ = (mtlFlags_ & ~kSavedMtlFlags) | (flags & kSavedMtlFlags);
      break;
    }
    case kGBufIDChunk: res = iload->Read(&gbufID_, sizeof(gbufID_), &nb); break;
    // An unknown chunk leaves res at IO_OK, so it is closed unread and the loop goes on.
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END is the normal way out of the loop; other results are passed on as errors.
  return res == IO_END ? IO_OK : res;
}

Texmap* Mtl::GetActiveTexmap() {
  for (int b = 0; b < NumParamBlocks(); ++b) {
    IParamBlock2* block = GetParamBlock(b);
    if (!block) continue;
    for (int p = 0; p < block->NumParams(); ++p) {
      const ParamID id = block->IndextoID(p);
      if (block->GetParameterType(id) != TYPE_TEXMAP) continue;
      auto* map = dynamic_cast<Texmap*>(block->GetReferenceTarget(id, 0));
      // The first shown map in block and parameter order wins.
      if (map && map->TestMtlFlag(kShownInViewport)) return map;
    }
  }
  return nullptr;
}

RefResult Mtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  if (message != REFMSG_CHANGE) return REF_SUCCEED;
  auto* block = dynamic_cast<IParamBlock2*>(hTarget);
  // Messages from a block that another object owns, or from a target that is no block, go no
  // further here.
  if (!block || block->GetOwner() != this) return REF_SUCCEED;
  int tab = -1;
  const ParamID id = block->LastNotifyParamID(tab);
  if (id >= 0 && block->GetParameterType(id) == TYPE_TEXMAP)
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return REF_SUCCEED;
}

void Mtl::TakeNewName() { InitName(MSTR(FormatWide(L"Material #%d", nextMaterialNumber++))); }

void Texmap::TakeNewName() { InitName(MSTR(FormatWide(L"Map #%d", nextMapNumber++))); }

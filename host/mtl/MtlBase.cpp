#include "MtlBase.h"

#include "io/NameChunk.h"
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
    mtl->name_ = name;
    mtl->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  }

  AnimHandle handle_;
  MSTR before_;
  MSTR after_;
};

namespace {

int nextMaterialNumber = 1;
int nextMapNumber = 1;

} // namespace

void MtlBase::SetName(MSTR name) {
  if (name == name_) return;
  if (theHold.Holding()) theHold.Put(new MtlNameRestore(this, name_, name));
  name_ = std::move(name);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

RefResult MtlBase::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

IOResult MtlBase::Save(ISave* isave) { return SaveNameChunk(isave, kNameChunk, name_); }

IOResult MtlBase::Load(ILoad* iload) { return LoadNameChunk(iload, kNameChunk, name_); }

void Mtl::TakeNewName() { InitName(MSTR(FormatWide(L"Material #%d", nextMaterialNumber++))); }

void Texmap::TakeNewName() { InitName(MSTR(FormatWide(L"Map #%d", nextMapNumber++))); }

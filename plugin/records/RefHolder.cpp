#include "records/RefHolder.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "undo/Hold.h"

#include <new>

namespace {

class RefHolderClassDesc : public KelvaronsClassDesc {
public:
  RefHolderClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFHOLDER, L"RefHolder", GEOMOBJECT_CLASS_ID, REFHOLDER_CLASS_ID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefHolder); }
};

constexpr USHORT kNumRefsChunk = 0;

} // namespace

// Undo of a change of the slot count. Put after the references of dropped
// slots were released, so that undo first brings the slots back and the
// reference records then refill them; redo replays the other way round.
// Names the holder by handle: it does nothing once the holder is gone.
class RefHolderCountRestore : public RestoreObj {
public:
  RefHolderCountRestore(RefHolder* holder, int before, int after)
      : holder_(Animatable::GetHandleByAnim(holder)), before_(before), after_(after) {}
  void Restore(int /*isUndo*/) override { Resize(before_); }
  void Redo() override { Resize(after_); }
  MSTR Description() override { return MSTR(L"RefHolder Slots"); }

private:
  void Resize(int count) {
    if (auto* holder = dynamic_cast<RefHolder*>(Animatable::GetAnimByHandle(holder_))) holder->ResizeTable(count);
  }

  AnimHandle holder_;
  int before_;
  int after_;
};

RefHolder::RefHolder(int numRefs) { refs_.SetCount(numRefs); }

void RefHolder::GetClassName(MSTR& s, bool /*localized*/) { s = L"RefHolder"; }

void RefHolder::SetNumRefs(int numRefs) {
  if (numRefs < 0) numRefs = 0;
  const int before = refs_.Count();
  if (numRefs == before) return;
  ResizeTable(numRefs);
  if (theHold.Holding()) theHold.Put(new RefHolderCountRestore(this, before, numRefs));
}

void RefHolder::ResizeTable(int numRefs) {
  // Released from the end so that every slot still exists while its
  // reference goes; with the hold active each release is its own undo record.
  for (int i = refs_.Count() - 1; i >= numRefs; --i)
    if (refs_[i]) ReplaceReference(i, nullptr, TRUE);
  refs_.SetCount(numRefs);
}

RefTargetHandle RefHolder::GetReference(int i) { return i >= 0 && i < refs_.Count() ? refs_[i] : nullptr; }

void RefHolder::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < refs_.Count()) refs_[i] = rtarg;
}

IOResult RefHolder::Save(ISave* isave) {
  const int count = refs_.Count();
  ULONG written = 0;
  isave->BeginChunk(kNumRefsChunk);
  const IOResult res = isave->Write(&count, sizeof(count), &written);
  isave->EndChunk();
  return res;
}

IOResult RefHolder::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNumRefsChunk) {
      int count = 0;
      ULONG read = 0;
      res = iload->Read(&count, sizeof(count), &read);
      if (res != IO_OK) return res;
      // A negative or huge count cannot come from Save: the file is damaged.
      if (count < 0 || count > kMaxLoadedSlots) return IO_ERROR;
      SetNumRefs(count);
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefHolder::Clone(RemapDir& remap) {
  auto* copy = new RefHolder(refs_.Count());
  remap.AddEntry(this, copy);
  for (int i = 0; i < refs_.Count(); ++i)
    if (refs_[i]) copy->ReplaceReference(i, remap.CloneRef(refs_[i]));
  BaseClone(this, copy, remap);
  return copy;
}

BaseInterface* RefHolder::GetInterface(Interface_ID id) {
  if (id == REFHOLDER_INTERFACE_ID) return static_cast<RefHolderInterface*>(this);
  return GeomObject::GetInterface(id);
}

RefResult RefHolder::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ClassDesc2* GetRefHolderDesc() {
  static RefHolderClassDesc desc;
  return &desc;
}

namespace {

FPInterfaceDesc& MakeInterfaceDesc() {
  static FPInterfaceDesc desc(REFHOLDER_INTERFACE_ID, L"RefHolder", 0, GetRefHolderDesc(), 0);
  FPFunctionDef setNumRefs;
  setNumRefs.ID = RefHolderInterface::kSetNumRefs;
  setNumRefs.internal_name = L"SetNumRefs";
  setNumRefs.result_type = TYPE_VOID;
  setNumRefs.params = {FPParamDef::Positional(L"NumRefs", TYPE_INT)};
  desc.AppendFunction(std::move(setNumRefs));
  return desc;
}

} // namespace

FPInterfaceDesc* GetRefHolderInterfaceDesc() {
  static FPInterfaceDesc& desc = MakeInterfaceDesc();
  return &desc;
}

namespace {

// Registered with the host when the module loads, like every descriptor of
// the plug-in.
[[maybe_unused]] FPInterfaceDesc* const registered = GetRefHolderInterfaceDesc();

} // namespace

FPInterfaceDesc* RefHolderInterface::GetDesc() { return GetRefHolderInterfaceDesc(); }

FPStatus RefHolderInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) {
  switch (fid) {
  case kSetNumRefs: {
    // at() raises the host's argument-range error when the count is missing.
    const int numRefs = p->params.at(0).i;
    if (numRefs < 0) {
      MSTR text;
      text.printf(L"SetNumRefs: NumRefs must be 0 or more, got %d", numRefs);
      throw MAXException(text, 0);
    }
    SetNumRefs(numRefs);
    return FPS_OK;
  }
  default:
    return FPS_NO_SUCH_FUNCTION;
  }
}

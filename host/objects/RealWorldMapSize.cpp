/*
 * Implements an on/off switch embedded in an owning object, with undo, file storage and script
 * access. Script calls go through Set, which records the old and new values, stores the new one
 * and notifies the owner's dependents. Undo and redo find the switch again from the owner's handle
 * through RealWorldMapSizeOf, so an owner must be reachable by that lookup for its changes to be
 * undone.
 */
#include "RealWorldMapSize.h"

#include "ShapeObject.h"
#include "script/FPParams.h"
#include "script/FPValue.h"
#include "undo/Hold.h"

namespace {

// Puts the switch back by the owner's handle: nothing once the owner is gone.
class RealWorldMapSizeRestore : public RestoreObj {
public:
  RealWorldMapSizeRestore(ReferenceTarget& owner, BOOL before, BOOL after)
      : handle_(Animatable::GetHandleByAnim(&owner)), before_(before), after_(after) {}
  void Restore(int) override { Put(before_); }
  void Redo() override { Put(after_); }
  MSTR Description() override { return MSTR(L"RealWorldMapSizeRestore"); }

private:
  // Goes past Set, which would put another record if the hold were on, and so has to send the
  // notification itself.
  void Put(BOOL on) {
    Animatable* owner = Animatable::GetAnimByHandle(handle_);
    RealWorldMapSizeSwitch* sw = RealWorldMapSizeOf(owner);
    if (!sw) return;
    sw->Put(on);
    if (auto* target = dynamic_cast<ReferenceTarget*>(owner))
      target->NotifyDependents(FOREVER, kRealWorldMapSizePart, REFMSG_CHANGE);
  }

  AnimHandle handle_;
  BOOL before_;
  BOOL after_;
};

// Built on the first call and never deleted, so the reference stays valid until the program ends.
FPInterfaceDesc& Desc() {
  static FPInterfaceDesc* desc = [] {
    auto* d = new FPInterfaceDesc(RWS_INTERFACE_ID, L"RealWorldMapSize", 0, nullptr, FP_MIXIN);
    d->AppendFunction(FPFunctionDef::Make(RealWorldMapSizeSwitch::kGet, L"getRealWorldMapSize", TYPE_BOOL, {}))
        .AppendFunction(FPFunctionDef::Make(RealWorldMapSizeSwitch::kSet, L"setRealWorldMapSize", TYPE_VOID,
                                            {FPParamDef::Positional(L"on", TYPE_BOOL)}));
    return d;
  }();
  return *desc;
}

} // namespace

void RealWorldMapSizeSwitch::Set(BOOL on) {
  // Reduces any nonzero value to TRUE before comparing: Set(5) on a switch already at TRUE gives
  // next = 1 and returns with no undo record or notification.
  const BOOL next = on ? TRUE : FALSE;
  if (next == on_) return;
  // Must come before the assignment, because on_ still holds the value to go back to.
  if (theHold.Holding()) theHold.Put(new RealWorldMapSizeRestore(owner_, on_, next));
  on_ = next;
  owner_.NotifyDependents(FOREVER, kRealWorldMapSizePart, REFMSG_CHANGE);
}

IOResult RealWorldMapSizeSwitch::Save(ISave* isave) const {
  ULONG nb = 0;
  const int value = on_;
  isave->BeginChunk(kChunk);
  const IOResult res = isave->Write(&value, sizeof(value), &nb);
  isave->EndChunk();
  return res;
}

// A failed read leaves the switch at its previous value.
IOResult RealWorldMapSizeSwitch::Read(ILoad* iload) {
  ULONG nb = 0;
  int value = 0;
  const IOResult res = iload->Read(&value, sizeof(value), &nb);
  if (res == IO_OK) Put(value);
  return res;
}

FPInterfaceDesc* RealWorldMapSizeSwitch::GetDesc() { return &Desc(); }

FPStatus RealWorldMapSizeSwitch::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
  case kGet: result.LoadBool(on_); return FPS_OK;
  case kSet: {
    // at() raises the host's argument-range error for a missing argument.
    const FPValue& arg = p->params.at(0);
    Set(arg.i);
    return FPS_OK;
  }
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

// Shapes are asked directly and other classes through the interface query; null comes back for a
// null anim or an object without the switch.
RealWorldMapSizeSwitch* RealWorldMapSizeOf(Animatable* anim) {
  if (!anim) return nullptr;
  if (auto* shape = dynamic_cast<ShapeObject*>(anim)) return &shape->RealWorldMapSize();
  return dynamic_cast<RealWorldMapSizeSwitch*>(anim->GetInterface(RWS_INTERFACE_ID));
}

IOResult RealWorldMapSizeSwitch::LoadOwnerChunks(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // A chunk with another ID leaves res at IO_OK from OpenChunk, so it is closed unread and the
    // loop goes on.
    if (iload->CurChunkID() == kChunk) res = Read(iload);
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END only means that no chunks are left, so it counts as success, also when the switch's
  // chunk was absent and its value is unchanged.
  return res == IO_END ? IO_OK : res;
}

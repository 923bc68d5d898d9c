// Scene-file chunks of RefBase: the float version in chunk 0, the size of the
// RefAnim table in chunk 0x22. The records themselves are references and are
// saved and restored by the reference system.
#include "records/RefBase.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "refs/Animatable.h"
#include "util/OperationState.h"

namespace {

// A table size no real record reaches; a larger (or negative) count in a file
// is damage, and sizing the table by it would exhaust memory.
constexpr int kMaxLoadedRefAnims = 1 << 20;

} // namespace

IOResult RefBase::SaveVersionChunk(ISave* isave) {
  ULONG nb = 0;
  const float version = kVersion;
  isave->BeginChunk(kVersionChunk);
  const IOResult res = isave->Write(&version, sizeof(version), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefBase::SaveRefAnimCountChunk(ISave* isave) {
  ULONG nb = 0;
  const int count = refAnims_.Count();
  isave->BeginChunk(kRefAnimCountChunk);
  const IOResult res = isave->Write(&count, sizeof(count), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefBase::Save(ISave* isave) {
  const IOResult res = SaveVersionChunk(isave);
  return res == IO_OK ? SaveRefAnimCountChunk(isave) : res;
}

IOResult RefBase::LoadRefBaseChunk(ILoad* iload, USHORT id) {
  ULONG nb = 0;
  if (id == kVersionChunk) {
    float version = 0.0f;
    return iload->Read(&version, sizeof(version), &nb);
  }
  if (id != kRefAnimCountChunk) return IO_OK;
  int count = 0;
  IOResult res = iload->Read(&count, sizeof(count), &nb);
  if (res == IO_OK && (count < 0 || count > kMaxLoadedRefAnims)) res = IO_ERROR;
  if (res != IO_OK) return res;
  refAnims_.SetCount(count);
  for (int i = 0; i < count; ++i) refAnims_[i] = nullptr;
  return IO_OK;
}

IOResult RefBase::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    res = IsRefBaseChunk(id) ? LoadRefBaseChunk(iload, id) : IO_OK;
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res != IO_END) {
    refAnims_.ZeroCount();
    return res;
  }
  // References are restored object by object: when reference 0 arrives, the
  // target's own sub-objects may not all be in place yet, so the tree built
  // then can be incomplete. Build it again once the whole file is in.
  const AnimHandle handle = Animatable::GetHandleByAnim(this);
  iload->RegisterPostLoadCallback([handle] {
    auto* record = dynamic_cast<RefBase*>(Animatable::GetAnimByHandle(handle));
    if (record && record->GetTarget() && GetOperationState() == Idle) record->RebuildSubAnimTree();
  });
  return IO_OK;
}

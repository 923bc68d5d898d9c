/*
 * Answers what a mirror needs to know while it is built: which path children exist, whether a
 * target is shared, and how many entries a file may claim.
 */
#include "handlers/objects/MirroredTargets.h"

#include "io/ILoad.h"
#include "records/AnimPath.h"
#include "refs/ReferenceTarget.h"

Tab<Animatable*> PathChildrenOf(Animatable* anim) {
  Tab<Animatable*> children;
  const int count = NumPathSubs(anim, nullptr, -1);
  for (int i = 0; i < count; ++i) {
    MSTR name;
    if (Animatable* child = GetPathSub(anim, nullptr, i, name, -1)) children.Append(child);
  }
  return children;
}

bool HasOtherDependent(ReferenceTarget* target, ReferenceMaker* anim, ReferenceMaker* self) {
  for (ReferenceMaker* maker : target->Dependents())
    if (maker != anim && maker != self) return true;
  return false;
}

IOResult ReadMirrorCount(ILoad* iload, int& count) {
  ULONG nb = 0;
  const IOResult res = iload->Read(&count, sizeof(count), &nb);
  if (res != IO_OK) return res;
  if (nb != sizeof(count)) return IO_ERROR;
  constexpr std::size_t kSlotBytes = 4;
  // In a 400-byte file 100 passes and 101 fails. The count is already written by then, so callers
  // must go by the result.
  if (count < 0 || static_cast<std::size_t>(count) > iload->FileLength() / kSlotBytes) return IO_ERROR;
  return IO_OK;
}

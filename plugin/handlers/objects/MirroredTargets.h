// What the mirroring kinds (RefAnimWithRefs and its kinds, RefAnimIndepRefs)
// ask of a tracked object's targets while they build their mirror, and the
// bound on the mirror's size read from a scene file.
#pragma once

#include "core/Tab.h"
#include "refs/ReferenceMaker.h"

#include <algorithm>

class Animatable;
class ILoad;
class ReferenceTarget;

// The path children of anim (its sub-animatables as the record paths see
// them), without empty ones.
Tab<Animatable*> PathChildrenOf(Animatable* anim);

// Whether target has a dependent other than anim and self: someone else uses
// it too.
bool HasOtherDependent(ReferenceTarget* target, ReferenceMaker* anim, ReferenceMaker* self);

// Reads the int32 number of mirrored references. Each of them is restored
// from a slot of the record's reference list in the file, four bytes at
// least, so a number the file cannot hold is damage (IO_ERROR).
IOResult ReadMirrorCount(ILoad* iload, int& count);

template <class T, class U>
bool Holds(const Tab<T>& table, const U& item) {
  return std::find(table.begin(), table.end(), item) != table.end();
}

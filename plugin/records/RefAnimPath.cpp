// Resolving a record's path: the walk from the owner's root animatable down
// its path children (AnimPath.h), one level per path name, trying each
// level's stored number first.
#include "records/RefAnim.h"

#include "records/AnimPath.h"
#include "util/KeptLists.h"
#include "util/StepLabels.h"

namespace {

// The copy of a record's path that a resolve walks: a kind's FindAnimByPath
// may change the record's own path meanwhile. Kept from one resolve to the
// next, so that a resolve allocates nothing for it.
struct ResolveCopy {
  PathNames names;
  PathNumbers numbers;
};

} // namespace

BOOL RefAnim::GetAnimByPath(Animatable* root, Animatable*& anim, Animatable*& parent, int& subIndex, int& tabIndex,
                            PathNumbers& numbersUsed) {
  KeptLists<ResolveCopy> copy;
  path_.CopyTo(copy->names, copy->numbers);
  const BOOL resolved = FindAnimByPath(root, copy->names, copy->numbers, anim, parent, subIndex, tabIndex, numbersUsed);
  SetLastOperation(StepGetAnimByPath);
  return resolved;
}

BOOL RefAnim::FindAnimByPath(Animatable* root, const PathNames& names, const PathNumbers& numbers, Animatable*& anim,
                             Animatable*& parent, int& subIndex, int& tabIndex, PathNumbers& numbersUsed) {
  const int levels = names.Count();
  numbersUsed.ZeroCount();
  numbersUsed.SetCount(levels);
  anim = nullptr;
  parent = nullptr;
  subIndex = -1;
  tabIndex = -1;
  if (levels == 0 || levels != numbers.Count()) return FALSE;

  Animatable* found = root;
  int table = -1;
  for (int i = 0; i < levels; ++i) {
    if (!found) {
      parent = nullptr;
      subIndex = -1;
      return FALSE;
    }
    Animatable* child = nullptr;
    const int index = FindPathSub(child, found, parent, numbers[i], names[i], table);
    parent = found;
    if (index < 0) {
      // A missing last level still names the parent it was looked for in.
      if (i < levels - 1) parent = nullptr;
      subIndex = -1;
      tabIndex = table;
      return FALSE;
    }
    numbersUsed[i] = index;
    subIndex = index;
    if (child == found) {
      // A table parameter of a parameter block 2: the next level addresses
      // the table's elements. The index found by name, not the stored one,
      // is the parameter's position now.
      table = index - 1;
    } else {
      found = child;
      if (i < levels - 1) table = -1;
    }
  }
  anim = found;
  tabIndex = table;
  if (!found) return TRUE;
  return !IsDuplicatePath(found, numbersUsed);
}

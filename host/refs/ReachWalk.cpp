/*
 * Zeroes the stamp of every enumerated animatable that no running walk has listed, so that
 * numbering can start over.
 */
#include "ReachWalk.h"

#include <unordered_set>

void ReachWalk::RestartStamps() {
  std::unordered_set<const Animatable*> running;
  for (MetList* list : {metDown_, metUp_})
    if (list) running.insert(list->begin(), list->end());
  Animatable::EnumerateAll([&](Animatable* anim) {
    if (!running.count(anim)) anim->reachStamp_ = 0;
    return true;
  });
  lastStamp_ = 0;
}

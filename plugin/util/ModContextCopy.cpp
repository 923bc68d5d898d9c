#include "util/ModContextCopy.h"

#include "objects/ModContext.h"

void AssignModContext(const ModContext* source, ModContext*& destination) {
  if (!source) {
    delete destination;
    destination = nullptr;
    return;
  }
  // A new copy holds its transform and box in itself: one heap block.
  if (!destination) destination = new ModContext();
  if (!destination->tm) destination->UseOwnTM();
  if (!destination->box) *destination->UseOwnBox() = Box3();
  *destination->tm = source->tm ? *source->tm : Matrix3(1);
  if (source->box) *destination->box = *source->box;
}

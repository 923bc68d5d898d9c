/*
 * Brings one modifier context in line with another, reusing the matrix and box it already has.
 */
#include "util/ModContextCopy.h"

#include "objects/ModContext.h"

void AssignModContext(const ModContext* source, ModContext*& destination) {
  if (!source) {
    delete destination;
    destination = nullptr;
    return;
  }
  // The copies below write through these pointers, so they are filled in first.
  if (!destination) destination = new ModContext();
  if (!destination->tm) destination->tm = new Matrix3(1);
  if (!destination->box) destination->box = new Box3();
  *destination->tm = source->tm ? *source->tm : Matrix3(1);
  if (source->box) *destination->box = *source->box;
}

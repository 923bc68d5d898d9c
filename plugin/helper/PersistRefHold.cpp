/*
 * A negative heldPersistRef means nothing is held, so only the hold that finds it negative fills
 * and clears it.
 */
#include "helper/PersistRefHold.h"

#include "helper/KelvaronsHelper.h"

PersistRefHold::PersistRefHold(KelvaronsHelper* helper) : helper_(helper), reads_(helper->heldPersistRef < 0) {
  if (reads_) helper_->heldPersistRef = helper_->GetPersistRef();
}

PersistRefHold::~PersistRefHold() {
  if (reads_) helper_->heldPersistRef = -1;
}

/*
 * Builds, copies and frees a modifier's placement and local data.
 */
#include "ModContext.h"

ModContext::ModContext(Matrix3* t, Box3* b, LocalModData* ld) : tm(t), box(b), localData(ld) {}

ModContext::ModContext(const ModContext& other) : localData(other.localData ? other.localData->Clone() : nullptr) {
  if (other.tm) *UseOwnTM() = *other.tm;
  if (other.box) *UseOwnBox() = *other.box;
}

ModContext::~ModContext() {
  // ownTm_ and ownBox_ are members, not heap blocks, so they must not be deleted.
  if (tm != &ownTm_) delete tm;
  if (box != &ownBox_) delete box;
  if (localData) localData->DeleteThis();
}

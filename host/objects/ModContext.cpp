#include "ModContext.h"

ModContext::ModContext(Matrix3* t, Box3* b, LocalModData* ld) : tm(t), box(b), localData(ld) {}

ModContext::ModContext(const ModContext& other)
    : tm(other.tm ? new Matrix3(*other.tm) : nullptr), box(other.box ? new Box3(*other.box) : nullptr),
      localData(other.localData ? other.localData->Clone() : nullptr) {}

ModContext::~ModContext() {
  delete tm;
  delete box;
  if (localData) localData->DeleteThis();
}

#include "ReferenceTarget.h"

namespace {
int disableCount = 0;
}

void DisableRefMsgs() { ++disableCount; }

void EnableRefMsgs() {
  if (disableCount > 0) --disableCount;
}

bool RefMsgsEnabled() { return disableCount == 0; }

// RefMsgsOff: reference messages stay off for as long as the guard lives,
// also when the call inside throws. The records turn them off around the
// references they make or drop quietly, where no dependent should hear.
#pragma once

#include "refs/ReferenceTarget.h"

class RefMsgsOff {
public:
  RefMsgsOff() { DisableRefMsgs(); }
  ~RefMsgsOff() { EnableRefMsgs(); }
  RefMsgsOff(const RefMsgsOff&) = delete;
  RefMsgsOff& operator=(const RefMsgsOff&) = delete;
};

/*
 * Answers the controller query by number and composes a local transform onto an identity parent.
 */
#include "Control.h"

void* Control::GetInterface(ULONG id) {
  if (id == I_CONTROL) return this;
  return ReferenceTarget::GetInterface(id);
}

bool Control::GetLocalTMComponents(TimeValue t, Matrix3& local, Interval& valid) {
  local.IdentityMatrix();
  GetValue(t, &local, valid, CTRL_RELATIVE);
  return true;
}

#include "TestAnimatables.h"

void TestControl::Copy(Control* from) {
  if (auto* other = dynamic_cast<TestControl*>(from)) value = other->value;
}

void TestControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
  if (SuperClassID() == CTRL_MATRIX3_CLASS_ID) {
    // The identity local transform: relative leaves the parent's as it is.
    if (method == CTRL_ABSOLUTE) *static_cast<Matrix3*>(val) = Matrix3();
    return;
  }
  *static_cast<float*>(val) = value;
}

void TestControl::SetValue(TimeValue, void* val, int, GetSetMethod) {
  if (SuperClassID() == CTRL_MATRIX3_CLASS_ID) return;
  value = *static_cast<float*>(val);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

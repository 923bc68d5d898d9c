// LocDepFlag: the cache of the local-dependency test (RefAnim::IsLocDep) hung
// on a scene animatable as an animatable property. The answer holds for one
// value of the owning helper's local-dependency stamp; once the helper
// advances the stamp the test runs again. The animatable owns the property
// and deletes it with itself.
#pragma once

#include "refs/AnimProperty.h"

class LocDepFlag : public AnimProperty {
public:
  static constexpr DWORD kID = 0x8663DFC5;

  LocDepFlag(int value, int stamp) : value_(value), stamp_(stamp) {}
  DWORD ID() override { return kID; }

  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }
  int GetStamp() const { return stamp_; }
  void SetStamp(int stamp) { stamp_ = stamp; }

private:
  int value_; // 0 or 1
  int stamp_; // the helper's stamp when value was computed
};

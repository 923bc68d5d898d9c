// RefAnimPblock2: the record kind that follows a parameter block and the
// parameters edited in it.
#pragma once

#include "records/RefAnim.h"

class RefAnimPblock2 : public RefAnim {
public:
  // mode: how a change of a table parameter's entry count is taken (0, 1, 2).
  explicit RefAnimPblock2(BYTE mode);
  Class_ID ClassID() override { return kClassID; }
  // By mode: 0 gives 0x230004 (0x30036 while HoldOnOverride is set), 1 gives
  // 0x230029, 2 gives 0x23002A, any other mode 0x230004.
  int KindCode() override;

  // The code-variant switch; the record factory sets it to 1 for code 0x30036.
  void SetHoldOnOverride(int value) { HoldOnOverride = value; }
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30004);

private:
  BYTE TabResizeOverride;
  int HoldOnOverride = 0;
};

ClassDesc2* GetRefAnimPblock2Desc();

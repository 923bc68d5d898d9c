// RefAnimPFSource: the record kind that follows a particle-system source or one
// of its action lists.
#pragma once

#include "records/RefAnim.h"

class RefAnimPFSource : public RefAnim {
public:
  // sourceKind: 1 for a particle-system source, 0 for an action list.
  explicit RefAnimPFSource(int sourceKind);
  Class_ID ClassID() override { return kClassID; }
  // 0x30016 for a source, 0x30017 for an action list.
  int KindCode() override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x30016);

private:
  int sourceKind;
};

ClassDesc2* GetRefAnimPFSourceDesc();

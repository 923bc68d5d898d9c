// RefAnimCloth: the record kind that follows a cloth modifier, whose local edit
// makes the whole stack local.
#pragma once

#include "records/RefAnim.h"

class RefAnimCloth : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // A cloth modifier added locally simulates on the local stack: the node's
  // record keeps that stack instead of following the referenced one.
  void ClothHook() override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3001E);
};

ClassDesc2* GetRefAnimClothDesc();

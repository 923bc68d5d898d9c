// RefAnimForest: the record kind that follows the forest object of another
// firm's plug-in: a RefAnimWithRefs for which only geometry changes (part id
// 2) are the object's own edits; every other change is ignored, also from
// the mirrored targets.
#pragma once

#include "handlers/objects/RefAnimWithRefs.h"

class RefAnimForest : public RefAnimWithRefs {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  BOOL IsIgnorableChange(PartID partID) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0x3003A);
};

ClassDesc2* GetRefAnimForestDesc();

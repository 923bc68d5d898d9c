// TaperModifier: the host's taper, an object-space modifier kept in its
// parameter block: "amount" and "curve" (animatable) and "primaryAxis"
// (0 x, 1 y, 2 z). The stand-in applies no geometry; the modifier is there
// to sit in stacks, change and be saved. Scripts make it with `taper`.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"

constexpr Class_ID TAPER_MODIFIER_CLASS_ID{0x48535455, 0x00000001};

class TaperModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kAmount = 0, kCurve = 1, kPrimaryAxis = 2 };

  // loading: no block (the scene reader restores it).
  explicit TaperModifier(BOOL loading = FALSE);

  Class_ID ClassID() override { return TAPER_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// BendModifier: the host's bend, an object-space modifier kept in its
// parameter block: "angle" and "direction" (degrees, animatable) and "axis"
// (0 x, 1 y, 2 z). The stand-in applies no geometry; the modifier is there
// to sit in stacks, change and be saved. Scripts make it with `bend`.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"

constexpr Class_ID BEND_MODIFIER_CLASS_ID{0x48535454, 0x00000001};

class BendModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kAngle = 0, kDirection = 1, kAxis = 2 };

  // loading: no block (the scene reader restores it).
  explicit BendModifier(BOOL loading = FALSE);

  Class_ID ClassID() override { return BEND_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

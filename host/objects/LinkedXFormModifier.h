// LinkedXFormModifier: the stand-in of the host's linked-transform modifier
// (0x000C4D33, 0), kept in its parameter block: "control" (parameter 0, the
// control node whose motion the modifier passes on) and "blend" (a float).
// It deforms nothing; it is there so that stacks can hold one whose control
// node is picked locally.
#pragma once

#include "Modifier.h"
#include "ParamBlockOwner.h"

constexpr Class_ID LINKED_XFORM_MODIFIER_CLASS_ID{0x000C4D33, 0x00000000};

class LinkedXFormModifier : public ParamBlockOwner<OSModifier> {
public:
  enum ParamIDs : ParamID { kControl = 0, kBlend = 1 };

  // loading: no block (the scene reader restores it).
  explicit LinkedXFormModifier(BOOL loading = FALSE);

  Class_ID ClassID() override { return LINKED_XFORM_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// ClothModifier: the stand-in of the host's cloth simulation modifier, an
// object-space modifier known by its class id. It keeps no values of its
// own (only the modifier's name and switches); it is there so that stacks
// can hold a cloth modifier, which makes the plug-in keep a node's local
// stack. Scripts make it with `cloth`.
#pragma once

#include "Modifier.h"

constexpr Class_ID CLOTH_MODIFIER_CLASS_ID{0x0EE23DE9, 0xFA432946};

class ClothModifier : public OSModifier {
public:
  Class_ID ClassID() override { return CLOTH_MODIFIER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

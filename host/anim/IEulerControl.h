// IEulerControl: what an Euler rotation controller hands out through
// GetInterface(EULER_CONTROL_INTERFACE): the order in which its three angles
// are applied.
#pragma once

#include "core/HostTypes.h"

constexpr ULONG EULER_CONTROL_INTERFACE = 0x1380;

// The axis orders, by number: the first letter's axis turns first.
enum EulerOrder { EULERTYPE_XYZ = 0, EULERTYPE_XZY, EULERTYPE_YZX, EULERTYPE_YXZ, EULERTYPE_ZXY, EULERTYPE_ZYX };

class IEulerControl {
public:
  virtual ~IEulerControl() = default;
  virtual int GetOrder() = 0;
  // Undoable. Dependents get REFMSG_SUBANIM_STRUCTURE_CHANGED and
  // REFMSG_CHANGE (part id 0). The low 8 bits choose the order (an EulerOrder
  // beyond ZYX counts as XYZ); the whole number is kept and answered.
  virtual void SetOrder(int order) = 0;
};

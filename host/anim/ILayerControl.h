// ILayerControl: the interface an animation-layer controller hands out
// through GetInterface(Interface_ID): the per-layer switches of the layers it
// blends. The stand-in has no layer controller of its own; another plug-in's
// controller (or a test's) answers it.
#pragma once

#include "core/BaseInterface.h"
#include "core/HostTypes.h"

constexpr Interface_ID LAYER_CONTROL_INTERFACE{0x434D7627, 0xA25E6E26};

class ILayerControl : public BaseInterface {
public:
  Interface_ID GetID() override { return LAYER_CONTROL_INTERFACE; }
  virtual int GetLayerCount() = 0;
  // Whether layer index is muted (left out of the blend) and whether it is
  // locked against edits; FALSE for an index out of range.
  virtual BOOL GetLayerMute(int index) = 0;
  virtual BOOL GetLayerLocked(int index) = 0;
};

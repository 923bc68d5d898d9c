// ILayerControl: the interface an animation-layer controller hands out
// through GetInterface(Interface_ID): the layers it blends, each a controller
// with a name, a weight and two switches. The methods keep their declaration
// order (callers count them: the name is the 8th, the mute switch the 11th,
// the lock switch the 16th). Indexes out of range answer the neutral value
// and change nothing; methods beyond the count and the two switches answer
// that neutral value for a controller that does not keep them.
#pragma once

#include "core/BaseInterface.h"
#include "core/HostTypes.h"
#include "core/WStr.h"

class Control;

constexpr Interface_ID LAYER_CONTROL_INTERFACE{0x434D7627, 0xA25E6E26};

class ILayerControl : public BaseInterface {
public:
  Interface_ID GetID() override { return LAYER_CONTROL_INTERFACE; }
  virtual int GetLayerCount() = 0;
  // Appends a layer holding a new controller; answers its index, or -1.
  virtual int AddLayer(const MCHAR* /*name*/) { return -1; }
  // Deletes a layer other than the first (the base layer).
  virtual BOOL DeleteLayer(int /*index*/) { return FALSE; }
  virtual Control* GetLayerController(int /*index*/) { return nullptr; }
  // The layer that edits go to.
  virtual int GetActiveLayer() { return 0; }
  virtual void SetActiveLayer(int /*index*/) {}
  virtual void SetLayerName(int /*index*/, const MCHAR* /*name*/) {}
  virtual MSTR GetLayerName(int /*index*/) { return MSTR(); }
  virtual void SetLayerMute(int /*index*/, BOOL /*on*/) {}
  virtual void SetLayerLocked(int /*index*/, BOOL /*on*/) {}
  // Whether layer index is muted (left out of the blend).
  virtual BOOL GetLayerMute(int index) = 0;
  virtual float GetLayerWeight(int /*index*/) { return 1.0f; }
  virtual void SetLayerWeight(int /*index*/, float /*weight*/) {}
  // The first layer of that name, or -1.
  virtual int FindLayer(const MCHAR* /*name*/) { return -1; }
  // Puts c in layer index in place of its controller.
  virtual BOOL SetLayerController(int /*index*/, Control* /*c*/) { return FALSE; }
  // Whether layer index is locked against edits.
  virtual BOOL GetLayerLocked(int index) = 0;
};

// IContainerObject: the interface a container helper hands out through
// GetInterface(IID_CONTAINER). The plug-in's container record drives three of
// its functions around an unload and a re-apply; which of the container's
// own operations they stand for is left open (host/README.md), so the host
// only declares them and a container class implements them.
#pragma once

#include "script/FPInterface.h"

constexpr Interface_ID IID_CONTAINER{0xB314E0F8, 0x4B104959};
constexpr Class_ID CONTAINER_CLASS_ID{0x6E34B493, 0xE3C48E41};

class IContainerObject : public FPMixinInterface {
public:
  Interface_ID GetID() override { return IID_CONTAINER; }
  virtual void ContainerStepA() = 0;
  virtual void ContainerStepB() = 0;
  virtual bool ContainerIsReady() = 0;
};

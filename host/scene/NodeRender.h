// INodeGIProperties: the node's global-illumination render properties, handed
// out by GetInterface(Interface_ID): ten switches, one 16-bit count and five
// float values. Stored and saved with the node (the stand-in renders
// nothing). Setters are undoable and, when the value changes, tell the node's
// dependents REFMSG_NODE_GI_PROP_CHANGED and broadcast
// NOTIFY_NODE_RENDER_PROPS_CHANGED with the node.
#pragma once

#include "core/BaseInterface.h"
#include "core/HostTypes.h"

constexpr Interface_ID NODE_GI_PROPERTIES_INTERFACE{0x7FD53834, 0x3B8525B5};

class INodeGIProperties : public BaseInterface {
public:
  enum Switch {
    kExcluded,             // left out of the solution
    kOccluder,             // blocks light
    kReceiver,             // receives light
    kDiffuse,              // reflects diffusely
    kSpecular,             // reflects specularly
    kTransmitter,          // lets light through
    kExcludedFromRegather, // left out of the final gather
    kStoreIllumToMesh,     // keeps the solution in its mesh
    kUseGlobalMeshing,     // meshes with the scene's settings
    kMeshingEnabled,       // is meshed at all
    kNumSwitches
  };
  enum Value {
    kMeshSize,           // 1 by default
    kReflectanceScale,   // 1
    kTransmittanceScale, // 1
    kDirectScale,        // 1
    kIndirectScale,      // 1
    kNumValues
  };

  Interface_ID GetID() override { return NODE_GI_PROPERTIES_INTERFACE; }
  // Out-of-range switches and values read FALSE / 0 and ignore a set.
  virtual BOOL GetGISwitch(int which) = 0;
  virtual void SetGISwitch(int which, BOOL onOff) = 0;
  virtual float GetGIValue(int which) = 0;
  virtual void SetGIValue(int which, float value) = 0;
  // The number of refining steps (0 by default).
  virtual short GetGINbRefineSteps() = 0;
  virtual void SetGINbRefineSteps(short steps) = 0;
};

// ISkin and ISkinContextData: how other plug-ins read a skin modifier, its
// bone list and, per node it is applied to, each point's bone assignments
// and weights. The skin modifier answers ISkin to Animatable::GetInterface
// (I_SKIN); the per-node data lives in the stack's ModContext for the node
// and is reached through GetContextInterface.
#pragma once

#include "core/HostTypes.h"

class INode;

// The interface query (Animatable::GetInterface by number) that a skin
// modifier answers with its ISkin.
constexpr ULONG I_SKIN = 0x10000;

// One node's skin data. Valid until that node's skin data changes.
class ISkinContextData {
public:
  virtual ~ISkinContextData() = default;
  virtual int GetNumPoints() = 0;
  // Out-of-range vertices and entries answer 0 (and bone -1).
  virtual int GetNumAssignedBones(int vertex) = 0;
  // The index into the skin's bone list.
  virtual int GetAssignedBone(int vertex, int k) = 0;
  virtual float GetBoneWeight(int vertex, int k) = 0;
};

class ISkin {
public:
  virtual ~ISkin() = default;
  virtual int GetNumBones() = 0;
  // Null for an index out of range or a bone whose node is gone.
  virtual INode* GetBone(int index) = 0;
  // The skin data of the stack entry with which node's stacks hold this
  // modifier; null when no stack of node holds it or the entry has none.
  virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};

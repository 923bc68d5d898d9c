// The parts of a character rig that its rig record keeps one entry for: the
// animation layers (with the unwelded branches of motion layers) and the
// limbs. Owned by RefAnimCAT; their node and controller pointers are the
// record's references, set and cleared only through it.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

#include <memory>
#include <vector>

class INode;
class ReferenceTarget;

// The sub-animatable names from a motion layer's branch root down to one
// branch, outermost first.
using BranchPath = std::vector<WStr>;
using BranchPaths = std::vector<BranchPath>;

// A layer's method as the record keeps it.
enum CATLayerType : BYTE {
  kLayerAbsolute = 0,
  kLayerRelativeLocal = 1,
  kLayerRelativeWorld = 2,
  kLayerMotion = 3,
};

struct CATLayer {
  WStr name;
  int enabled = 0;
  BYTE type = kLayerAbsolute;
  float color[3] = {0.0f, 0.0f, 0.0f};
  int removeDisp = 0;
  int transformNodeOn = 0;
  // Motion layers only; zero for the others.
  int numSubLayers = 0;
  BranchPaths notWeldedBranches;
  BYTE walkMode = 0;
  INode* pathNode = nullptr; // the record's reference 2 + layer index
  int stepMasks = 0;
};

struct CATLimb {
  ReferenceTarget* limb = nullptr; // the record's reference 2 + layers + limb index
  int hasIKTarget = 0;
  int hasUpNode = 0;
};

using CATLayers = std::vector<std::unique_ptr<CATLayer>>;
using CATLimbs = std::vector<std::unique_ptr<CATLimb>>;

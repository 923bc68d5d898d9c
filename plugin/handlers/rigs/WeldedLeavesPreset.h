// The motion-layer preset that unwelds the leaves of the named branches: the
// rig loads it from a file the layer record writes. UTF-16LE text without a
// byte-order mark, terminator or line breaks, e.g.
//   Branch "A" { Branch "B" { Value "WeldedLeaves" 0 } } 
#pragma once

#include "handlers/rigs/CATRigParts.h"

#include <vector>

// The preset's bytes for paths (none for no path).
std::vector<BYTE> WeldedLeavesPresetBytes(const BranchPaths& paths);

// SourceScene: the generated source scenes the load benchmarks reference.
// A scene of n boxes in a hierarchy (each box under the box n/4 places
// before it, so the tree is wide and deep), one Bend modifier on each, 100
// materials shared round-robin and 10 layers nested one in the other, saved
// by the host's scene writer. Variants of one size differ only in their
// names (nodes, materials, layers), so several of them can be referenced in
// one scene without their names clashing.
#pragma once

#include <string>

namespace SourceScene {

// The file of the n-node scene (of the given variant), written on the first
// call for it; the scene is empty again afterwards.
const std::wstring& PathOf(int n, int variant = 0);

} // namespace SourceScene

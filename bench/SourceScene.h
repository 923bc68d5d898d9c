// SourceScene: the generated source scenes the load benchmarks reference.
// A scene of n boxes in a hierarchy (each box under the box n/4 places
// before it, so the tree is wide and deep), one Bend modifier on each, 100
// materials shared round-robin and 10 layers nested one in the other, saved
// by the host's scene writer.
#pragma once

#include <string>

namespace SourceScene {

// The file of the n-node scene, written on the first call for n; the scene
// is empty again afterwards.
const std::wstring& PathOf(int n);

} // namespace SourceScene

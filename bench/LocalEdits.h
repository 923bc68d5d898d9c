// LocalEdits: the local edits the reload benchmarks make on a loaded
// reference before reloading it, and the check that the reload kept them.
#pragma once

class KelvaronsHelper;

namespace LocalEdits {

// Every tenth merged node of the helper: renamed (suffix "_edited"), another
// wire colour, a local material, its first modifier switched off and a local
// modifier added.
void EditEveryTenth(KelvaronsHelper* helper);
// The scene's nodes whose name carries the edit's suffix.
int EditedNodes();

} // namespace LocalEdits

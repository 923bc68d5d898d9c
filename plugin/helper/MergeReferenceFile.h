// The file merge of a load: brings one reference file's nodes into the scene
// through the host's merge command and tells them apart from the nodes that
// were there before. Also the process-wide merge stack (the reference files
// whose merge is running, innermost last) that guards against circular
// references, and the counter of the host's object external-reference
// merges, during which the nodes the host adds are no merged nodes of a load.
//
// Hazard: a reference file that holds references merges them in turn while
// the outer merge runs, so everything here must be re-entrant; the layer
// manager's duplicate-layer option is switched off and back only by the
// outermost merge.
#pragma once

#include "core/HostTypes.h"
#include "core/Tab.h"
#include "core/WStr.h"

class AnimProperty;
class INode;
class KelvaronsHelper;
class ReferenceTarget;

// Merges the file at path for helper and appends the merged nodes to
// mergedNodes. FALSE, with the scene as it was, when path is empty, when the
// file is the open scene file or one whose merge is running (the circular
// dependency message is shown when dialogs may be), and when the host merged
// nothing (a missing, unreadable or corrupt file: one line naming the file
// goes to the listener and the prompt line). Any other failure, a failed
// merge that still added nodes included, is thrown as "Error Merging File"
// (host error) or "Unknown Error Merging File" with the merge's last step,
// after the path has left the merge stack, the scene material library has its
// materials back and the duplicate-layer option is restored.
BOOL MergeReferenceFile(KelvaronsHelper* helper, const MSTR& path, Tab<INode*>& mergedNodes);

// Hangs prop on every node below the scene root, depth first.
void MarkSceneNodes(KelvaronsHelper* helper, AnimProperty* prop);
// Walks the scene as MarkSceneNodes does: nodes without prop are appended to
// mergedNodes (unless listed), prop is taken off the others.
void CollectMergedNodes(KelvaronsHelper* helper, Tab<INode*>& mergedNodes, AnimProperty* prop);

// The root above the first node whose object is object (the scene root, or
// the root of an external scene), or null when no node holds object.
INode* GetObjectRootNode(ReferenceTarget* object);

// path made absolute, without "." and ".." parts; exact otherwise (no case
// folding). Empty stays empty.
MSTR NormalizeReferencePath(const MSTR& path);

// Whether any reference merge is running (the merge stack is not empty).
BOOL IsReferenceMergeRunning();
// The full paths of the running merges, innermost last.
const Tab<MSTR*>& GetMergeStack();
// Frees every path of the merge stack and empties it (the scene went: a
// scene reset, new scene or scene open).
void ClearMergeStack();

// The object external-reference merge counter: the handlers of the host's
// object-XRef merge start and end move it; while it is positive, nodes the
// host adds are not taken as merged nodes of a load. The outermost reference
// merge resets it to 0.
int GetObjectXRefMergeCount();
void BeginObjectXRefMerge();
void EndObjectXRefMerge();

// The core interface's merge command: a whole scene file merged into the
// scene, its materials added to the scene material library. The declaration
// is in scene/Interface.h.
#include "CheckedSceneFile.h"
#include "HostLog.h"
#include "SceneFileFormat.h"
#include "SceneReader.h"
#include "core/FlatTable.h"
#include "fault/FaultInjection.h"
#include "mtl/MtlBaseLib.h"
#include "notify/Notify.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <memory>

namespace {

BOOL Refuse(const std::wstring& path, const std::wstring& why) {
  GetHostLog().Warning(WStr(L"Merge of \"" + path + L"\" failed: " + why));
  return FALSE;
}

// A merge makes no undo records.
class HoldSuspended {
public:
  HoldSuspended() { theHold.Suspend(); }
  ~HoldSuspended() { theHold.Resume(); }
  HoldSuspended(const HoldSuspended&) = delete;
  HoldSuspended& operator=(const HoldSuspended&) = delete;
};

// The added node behind handle (a node's) while it is still in the scene:
// handlers of the node-added notification may delete nodes that the merge
// added.
INode* AliveNode(AnimHandle handle) {
  // Handles are never reused: what answers is the node or nothing.
  auto* node = static_cast<INode*>(Animatable::GetAnimByHandle(handle));
  return node && node->IsInScene() ? node : nullptr;
}

} // namespace

BOOL Interface::CanMergeFile(const MCHAR* name, MSTR* why) {
  const std::wstring path = name ? name : L"";
  try {
    // Kept for the merge that usually follows: a reload checks its file
    // before it unloads, then merges it.
    CheckAndKeepSceneFile(path);
    return TRUE;
  } catch (const MAXException& e) {
    if (why) *why = e.ErrorMessage();
    return FALSE;
  }
}

BOOL Interface::MergeFromFile(const MCHAR* name, BOOL mergeAll, BOOL selMerged, BOOL /*refresh*/, int dupAction,
                              const Tab<MSTR>* mrgList, int dupMtlAction, int reparentAction,
                              BOOL /*includeFullGroup*/, void* reserved, int reservedFlags) {
  const std::wstring path = name ? name : L"";
  if (!mergeAll || mrgList) return Refuse(path, L"only whole files are merged");
  if (dupAction != MERGE_DUPS_KEEP_NAMES) return Refuse(path, FormatWide(L"duplicate-node action %d is not offered", dupAction));
  if (dupMtlAction != MERGE_MTLS_RENAME_INTO_LIBRARY)
    return Refuse(path, FormatWide(L"duplicate-material action %d is not offered", dupMtlAction));
  if (reparentAction != 0) return Refuse(path, FormatWide(L"re-parent action %d is not offered", reparentAction));
  if (reserved || reservedFlags) return Refuse(path, L"the last two arguments must be null and 0");

  SceneFileRead file;
  std::unique_ptr<SceneReader> reader;
  try {
    file = ReadSceneFileToMerge(path);
    reader = std::make_unique<SceneReader>(file.bytes, path, std::move(file.image));
  } catch (const MAXException& e) {
    return Refuse(path, e.ErrorMessage().str());
  }

  int fileType = SceneFileFormat::kFileTypeMerge;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);
  auto closing = [&] {
    BroadcastNotification(NOTIFY_FILE_POST_OPEN, &fileType);
    BroadcastNotification(NOTIFY_FILE_POST_MERGE, nullptr);
  };
  try {
    reader->Build();
  } catch (const MAXException& e) {
    // Build leaves nothing behind: the scene is as it was.
    closing();
    return Refuse(path, e.ErrorMessage().str());
  } catch (...) {
    // Out of memory, say: not refused but thrown, the notifications closed.
    closing();
    throw;
  }
  try {
    const std::vector<INode*> nodes = reader->Attach(false);
    std::vector<AnimHandle> added;
    added.reserve(nodes.size());
    for (INode* node : nodes) added.push_back(Animatable::GetHandleByAnim(node));
    for (AnimHandle handle : added) {
      if (INode* node = AliveNode(handle)) {
        FaultInjection::Hit(FaultInjection::Site::Merge);
        BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
      }
    }
    // The materials of the merged nodes, each once, in node order; shared
    // instances stay shared.
    MtlBaseLib* lib = GetSceneMtls();
    INodeTab merged;
    {
      HoldSuspended suspended;
      // Merged nodes mostly share a few materials: each is offered to the
      // library once, not once per node that wears it.
      FlatTable<Mtl*, bool> offered;
      for (AnimHandle handle : added) {
        INode* node = AliveNode(handle);
        if (!node) continue;
        merged.Append(1, &node);
        Mtl* mtl = node->GetMtl();
        if (!mtl || offered.Find(mtl)) continue;
        offered.Set(mtl, true);
        lib->AddUnderFreeName(mtl);
      }
    }
    if (selMerged) {
      ClearNodeSelection(FALSE);
      SelectNodeTab(merged, TRUE, FALSE);
    }
  } catch (...) {
    closing();
    throw;
  }
  closing();
  return TRUE;
}

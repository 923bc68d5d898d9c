#include "helper/SceneSave.h"

#include "entry/Resources.h"
#include "helper/BatchSelectionSets.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelper.h"
#include "helper/LoadCalls.h"
#include "helper/SceneNotificationCalls.h"
#include "helper/UnloadReference.h"
#include "noderef/RefNode.h"
#include "noderef/RefNodeOverride.h"
#include "records/EmptyBaseObject.h"
#include "records/EmptyController.h"
#include "records/EmptyShape.h"
#include "records/RefHolder.h"
#include "util/ErrorReport.h"
#include "util/ExclusionBookkeeping.h"
#include "util/MaxScript.h"
#include "util/OperationState.h"
#include "util/PathUtils.h"
#include "util/PhaseTimes.h"
#include "util/ReferenceTransfer.h"
#include "util/SceneQueries.h"
#include "util/SessionFlags.h"
#include "util/Settings.h"
#include "util/StandInObjects.h"
#include "util/StepLabels.h"
#include "util/TemporaryNode.h"

#include "anim/Control.h"
#include "assets/IAssetManager.h"
#include "mtl/MtlBase.h"
#include "notify/Notify.h"
#include "objects/Object.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/RefMsgsOff.h"
#include "win/Cursor.h"
#include "win/SaveRequired.h"
#include "win/Timer.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// String-table entry of the hidden entry's asset name, "KVTXR".
constexpr int kHiddenEntryName = 7;

// A lightened node and the targets it had, kept alive by the save holder.
struct NodeToRelink {
  INode* node = nullptr;
  Control* controller = nullptr;
  ReferenceTarget* object = nullptr;
  ReferenceTarget* material = nullptr;
};

// A node stood in for by a placeholder node while the file is written.
struct NodeWithData {
  INode* node = nullptr;
  INode* placeholder = nullptr;
};

// A node attached elsewhere while the file is written. With keepPlacement
// it keeps its world placement both ways (a child of a parked helper node is
// written where it stands); otherwise its transform relative to the parent.
struct NodeWithAuxNode {
  INode* node = nullptr;
  INode* formerParent = nullptr;
  INode* saveParent = nullptr;
  bool keepPlacement = false;
};

// What one pre-save parked, until the matching post-save.
struct SaveLists {
  std::vector<NodeToRelink> relink;
  std::vector<NodeWithData> withData;
  std::vector<NodeWithAuxNode> auxNodes;
  INode* holderNode = nullptr;
  RefHolder* holder = nullptr;
};

BOOL gSaveMerged = FALSE;

SaveLists& Lists() {
  static SaveLists lists;
  return lists;
}

// The helpers whose PersistRef the save holds while the host writes, by
// handle: a handler may delete one before the post-save.
std::vector<AnimHandle>& WriteHolds() {
  static std::vector<AnimHandle> held;
  return held;
}

// Lets go of the PersistRef the last save held, of every helper still there.
void ReleasePersistRefs() {
  std::vector<AnimHandle> held;
  held.swap(WriteHolds());
  for (AnimHandle handle : held)
    if (auto* helper = dynamic_cast<KelvaronsHelper*>(Animatable::GetAnimByHandle(handle)))
      helper->heldPersistRef = -1;
}

// The host asks every record whether it really depends on what it
// references while it writes the file, and each record's answer asks its
// helper's PersistRef: read once per helper for the write, as the collect's
// PersistRefHold reads it, and asked of the block again from the post-save
// on. A helper that holds the value already (a hold around the save) keeps
// it; a write to the block during the write drops it as always.
void HoldPersistRefsForWrite() {
  // A save whose post-save never came lets go of its holds here.
  ReleasePersistRefs();
  const Tab<KelvaronsHelper*>& all = GetHelperList();
  for (int i = 0; i < all.Count(); ++i) {
    KelvaronsHelper* helper = all[i];
    if (!helper || helper->heldPersistRef >= 0) continue;
    helper->heldPersistRef = helper->GetPersistRef();
    WriteHolds().push_back(Animatable::GetHandleByAnim(helper));
  }
}

INodeTab& WorkbenchSelection() {
  static INodeTab selection;
  return selection;
}

MaxSDK::PerformanceTools::Timer& PhaseTimer() {
  static MaxSDK::PerformanceTools::Timer timer;
  return timer;
}

INode* TopRootOf(INode* node) {
  while (node && node->GetParentNode()) node = node->GetParentNode();
  return node;
}

// The helpers whose nodes stand in the main scene, in list order.
std::vector<KelvaronsHelper*> HelpersUnderRoot(INode* root) {
  std::vector<KelvaronsHelper*> helpers;
  const Tab<KelvaronsHelper*>& all = GetHelperList();
  for (int i = 0; i < all.Count(); ++i) {
    INode* node = FindOwnerNode(all[i]);
    if (node && TopRootOf(node) == root) helpers.push_back(all[i]);
  }
  return helpers;
}

void ClearAnimationWorkbench() {
  INodeTab& remembered = WorkbenchSelection();
  remembered.SetCount(0);
  if (!FindWindowW(nullptr, L"Animation Workbench")) return;
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) {
    INode* node = ip->GetSelNode(i);
    remembered.Append(1, &node);
  }
  RunMAXScript(L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs to 1 by -1 do "
               L"deleteTrackViewController wb wb[i].controller;");
  ip->ClearNodeSelection(FALSE);
}

void RestoreAnimationWorkbench() {
  INodeTab& remembered = WorkbenchSelection();
  if (remembered.Count() == 0) return;
  GetCOREInterface()->SelectNodeTab(remembered, TRUE, FALSE);
  remembered.SetCount(0);
}

// The hidden entry whose tree holds what is parked; answers its tree root.
INode* AddHiddenEntry(INode* root) {
  using namespace MaxSDK::AssetManagement;
  const AssetUser asset = IAssetManager::GetInstance()->GetAsset(GetString(kHiddenEntryName), kXRefAsset, true);
  if (!root->AddNewXRefFile(asset, FALSE, TRUE))
    throw MAXException(L"The hidden external-reference entry for the save could not be added");
  return root->GetXRefTree(root->GetXRefFileCount() - 1);
}

void RemoveHiddenEntry(INode* root) {
  const MSTR name = GetString(kHiddenEntryName);
  const int count = root->GetXRefFileCount();
  if (count > 0 && root->GetXRefFile(count - 1).GetFileName() == name) {
    root->DeleteXRefFile(count - 1);
    return;
  }
  for (int i = count - 1; i >= 0; --i)
    if (root->GetXRefFile(i).GetFileName() == name) root->DeleteXRefFile(i);
}

// Whether this save writes the node of record: it belongs to no reference
// of the save, or to one that persists.
bool WrittenWithTheScene(RefNode* record, const std::vector<KelvaronsHelper*>& helpers) {
  KelvaronsHelper* owner = record->GetOwner();
  if (!owner || owner->GetPersistRef()) return true;
  return std::find(helpers.begin(), helpers.end(), owner) == helpers.end();
}

// The normal-mode collect for one record of a non-persistent reference.
void CollectRecord(RefNode* record, const std::vector<KelvaronsHelper*>& helpers, INode* root, INode* parkRoot,
                   TimeValue t, std::vector<std::pair<INode*, Matrix3>>& lighten) {
  SaveLists& lists = Lists();
  INode* node = record->GetNode();
  INode* parent = node ? node->GetParentNode() : nullptr;
  // An adopted node is the user's own and is written as it stands.
  if (!parent || record->IsAdopted()) return;
  // Local children are written, attached to the root.
  if (record->TestOverrideFlag(OverrideChildren)) {
    const Tab<INode*>& children = record->GetChildren();
    for (int c = 0; c < children.Count(); ++c)
      if (INode* child = children[c]) lists.auxNodes.push_back({child, node, root});
  }
  // So are nodes of another reference whose content the file keeps: their
  // own records, not this one, know them as children, and this node may be
  // parked with everything below it.
  // Most children are of this reference: the owner of the record found on
  // the child answers that before the record is asked to be a node record.
  for (int c = 0; c < node->NumberOfChildren(); ++c) {
    INode* child = node->GetChildNode(c);
    RefBase* found = FindRefBase(child);
    if (!found || found->GetOwner() == record->GetOwner()) continue;
    RefNode* childRecord = FindRefNode(child);
    if (childRecord && WrittenWithTheScene(childRecord, helpers)) lists.auxNodes.push_back({child, node, root});
  }
  RefNode* parentRecord = FindRefNode(parent);
  if (record->HasLocalDependents() && CanLightenTransform(node)) {
    Matrix3 tm = node->GetNodeTM(t);
    bool reparent = true;
    ReferenceTarget* recordedParent = record->GetRecordedParent();
    if (!(parentRecord && parentRecord->HasLocalDependents()) && recordedParent &&
        recordedParent->SuperClassID() == BASENODE_CLASS_ID) {
      // A local parent is written: the node stays under it.
      tm = tm * Inverse(static_cast<INode*>(recordedParent)->GetNodeTM(t));
      reparent = false;
    }
    if (!record->IsModsReplaced()) lighten.emplace_back(node, tm);
    if (reparent) lists.auxNodes.push_back({node, parent, root});
    return;
  }
  if (record->HasLocalDependents()) lists.withData.push_back({node, nullptr});
  if (!parentRecord || (parentRecord->HasLocalDependents() && CanLightenTransform(parent)))
    lists.auxNodes.push_back({node, parent, parkRoot});
}

// Whether this save writes the references' content as plain scene content.
bool IsMergedSave() {
  if (IsSaveRefsAsMerged()) return true;
  return ReadMergeForNetworkRender() != 0 && IsPathInTempFolders(GetSavingFileName());
}

// Reloads the helpers in the main scene whose content differs between
// viewport and render; the rendering flag picks which content they load. A
// reload may free nested helpers: the walk reads the live list, bounded by
// the count it started with.
void ReloadSwapped(INode* root, BOOL rendering) {
  const BOOL before = IsRendering();
  SetRendering(rendering);
  try {
    const Tab<KelvaronsHelper*>& all = GetHelperList();
    const int count = all.Count();
    for (int i = 0; i < count && i < all.Count(); ++i) {
      KelvaronsHelper* helper = all[i];
      INode* node = FindOwnerNode(helper);
      if (node && TopRootOf(node) == root && NeedsRenderSwap(helper)) helper->Reload();
    }
  } catch (...) {
    SetRendering(before);
    throw;
  }
  SetRendering(before);
}

bool IsStandIn(INode* node) {
  Control* controller = node->GetTMController();
  if (controller && controller->ClassID() == EMPTY_CONTROLLER_CLASS_ID) return true;
  Object* base = GetBaseObject(node);
  if (!base) return false;
  const Class_ID id = base->ClassID();
  return id == EMPTY_BASE_OBJECT_CLASS_ID || id == EMPTY_SHAPE_CLASS_ID;
}

// The merged-mode collect: the helpers are parked, so neither they nor
// their records are written; stand-ins left by unloads become dummies. A
// helper node is parked alone: what the user linked under it (merged or
// local nodes) is written under the nearest ancestor that is no helper node,
// where it stands.
void CollectMerged(INode* root, INode* parkRoot, TimeValue t, std::vector<std::pair<INode*, Matrix3>>& lighten) {
  SaveLists& lists = Lists();
  const INodeTab helperNodes = GetHelperNodes();
  std::unordered_set<INode*> isHelperNode;
  for (int i = 0; i < helperNodes.Count(); ++i) isHelperNode.insert(helperNodes[i]);
  for (int i = 0; i < helperNodes.Count(); ++i) {
    INode* helperNode = helperNodes[i];
    INode* written = helperNode->GetParentNode();
    while (written && isHelperNode.count(written)) written = written->GetParentNode();
    for (int c = 0; c < helperNode->NumberOfChildren(); ++c) {
      INode* child = helperNode->GetChildNode(c);
      if (!isHelperNode.count(child)) lists.auxNodes.push_back({child, helperNode, written ? written : root, true});
    }
    lists.auxNodes.push_back({helperNode, helperNode->GetParentNode(), parkRoot});
  }
  const INodeTab nodes = GetDescendantNodes(root);
  for (int i = 0; i < nodes.Count(); ++i)
    if (IsStandIn(nodes[i])) lighten.emplace_back(nodes[i], nodes[i]->GetNodeTM(t));
}

// The normal-mode collect: every record remembers its state; the merged
// nodes of references that do not persist are parked or stood in for.
void CollectNormal(const std::vector<KelvaronsHelper*>& helpers, INode* root, INode* parkRoot, TimeValue t,
                   std::vector<std::pair<INode*, Matrix3>>& lighten, int& step, double& collectTime) {
  for (KelvaronsHelper* helper : helpers) {
    RecordLightExclusions(helper);
    RecordHolderExclusions(helper);
  }
  PushSelectionSetsToRefNodes();
  MaxSDK::PerformanceTools::Timer collectTimer;
  collectTimer.StartTimer();
  for (KelvaronsHelper* helper : helpers) RememberOverrides(helper);
  collectTime = collectTimer.EndTimer();
  step = StepPreSaveRemembered;

  for (KelvaronsHelper* helper : helpers) {
    if (helper->GetPersistRef()) continue;
    for (int i = 0; i < helper->refNodes.Count(); ++i)
      if (RefNode* record = helper->refNodes[i]) CollectRecord(record, helpers, root, parkRoot, t, lighten);
  }
}

void PreSaveSteps(NotifyInfo* info, int& step, double& collectTime) {
  if (info && info->callParam) SetSavingFileName(MSTR(static_cast<const MCHAR*>(info->callParam)));
  if (GetHelperList().Count() == 0) {
    SetOperationState(Saved);
    return;
  }
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ClearAnimationWorkbench();
  Interface* ip = GetCOREInterface();
  INode* root = ip->GetRootNode();
  const TimeValue t = ip->GetTime();
  step = StepPreSaveCleaned;
  const bool merged = IsMergedSave();
  // What is written is the render content. The swap's own unloads leave
  // ordinary stand-ins (the flag is not on yet); the collect below makes
  // dummies of every stand-in for the write.
  if (merged) ReloadSwapped(root, TRUE);
  gSaveMerged = merged ? TRUE : FALSE;
  const std::vector<KelvaronsHelper*> helpers = HelpersUnderRoot(root);
  SetOperationState(PreSave);

  SaveLists& lists = Lists();
  lists = SaveLists();
  INode* parkRoot = AddHiddenEntry(root);
  lists.holder = new RefHolder();
  lists.holderNode = CreateTemporaryNode(lists.holder);
  lists.holderNode->SetName(L"KVHN");
  parkRoot->AttachChild(lists.holderNode, 0);

  std::vector<std::pair<INode*, Matrix3>> lighten;
  if (gSaveMerged) CollectMerged(root, parkRoot, t, lighten);
  else CollectNormal(helpers, root, parkRoot, t, lighten, step, collectTime);

  step = StepPreSaveLinking;
  if (!lighten.empty()) {
    const int first = lists.holder->NumRefs();
    lists.holder->SetNumRefs(first + 3 * static_cast<int>(lighten.size()));
    for (std::size_t j = 0; j < lighten.size(); ++j) {
      INode* node = lighten[j].first;
      NodeToRelink entry{node, node->GetTMController(), node->GetObjectRef(), node->GetMtl()};
      const int base = first + 3 * static_cast<int>(j);
      lists.holder->ReplaceReference(base, entry.controller);
      lists.holder->ReplaceReference(base + 1, entry.object);
      lists.holder->ReplaceReference(base + 2, entry.material);
      lists.relink.push_back(entry);
      LightenNode(node, lighten[j].second);
    }
  }

  step = StepPreSaveLocDepCollect;
  for (NodeWithData& entry : lists.withData) {
    INode* placeholder = CreateTemporaryNode(CreatePlaceholderForObject(GetBaseObject(entry.node)));
    placeholder->SetName(entry.node->GetName());
    placeholder->SetTMController(new EmptyController(entry.node->GetNodeTM(t)));
    TransferNodeReferences(entry.node, placeholder, FALSE);
    entry.placeholder = placeholder;
  }

  step = StepPreSaveLighting2;
  // Nodes that keep their placement move while their parents still stand
  // where they did; the post-save brings them back last.
  for (const bool keepPlacement : {true, false})
    for (const NodeWithAuxNode& entry : lists.auxNodes)
      if (entry.keepPlacement == keepPlacement) entry.saveParent->AttachChild(entry.node, keepPlacement ? 1 : 0);
  step = StepPreSaveLinking;
}

// Runs one restore step; a failure is reported and the next step runs.
void RestoreStep(int step, const std::function<void()>& body) {
  try {
    body();
  } catch (const MAXException& e) {
    ReportOperationError(L"Error Saving Reference in PostSave", step, &e);
  } catch (...) {
    ReportOperationError(L"Unknown Error Saving Reference in PostSave", step);
  }
}

void RelinkNodes() {
  SaveLists& lists = Lists();
  std::vector<NodeToRelink> relink;
  relink.swap(lists.relink);
  RefMsgsOff off;
  for (const NodeToRelink& entry : relink) {
    RestoreStep(StepPreSaveLinking, [&] {
      if (entry.controller) entry.node->ReplaceReference(INode::TM_REF, entry.controller);
      entry.node->ReplaceReference(INode::OBJ_REF, entry.object);
      entry.node->ReplaceReference(INode::MTL_REF, entry.material);
    });
  }
}

void RestorePlaceholders() {
  std::vector<NodeWithData> withData;
  withData.swap(Lists().withData);
  for (const NodeWithData& entry : withData) {
    if (!entry.placeholder) continue;
    RestoreStep(StepPostSaveLightingRestore, [&] {
      TransferNodeReferences(entry.placeholder, entry.node, FALSE);
      GetCOREInterface()->DeleteNode(entry.placeholder);
    });
  }
}

void ReattachNodes() {
  std::vector<NodeWithAuxNode> auxNodes;
  auxNodes.swap(Lists().auxNodes);
  // Quiet only while attaching: a failed step must still be reported. The
  // nodes that keep their placement go back once their parents are back.
  for (const bool keepPlacement : {false, true}) {
    for (const NodeWithAuxNode& entry : auxNodes) {
      if (entry.keepPlacement != keepPlacement) continue;
      RestoreStep(StepPostSaveLightingRestore2, [&] {
        const bool quiet = UIService::Get().GetQuietMode();
        UIService::Get().SetQuietMode(true);
        try {
          entry.formerParent->AttachChild(entry.node, keepPlacement ? 1 : 0);
        } catch (...) {
          UIService::Get().SetQuietMode(quiet);
          throw;
        }
        UIService::Get().SetQuietMode(quiet);
      });
    }
  }
}

} // namespace

BOOL IsSaveMerged() { return gSaveMerged; }

BOOL CanLightenTransform(INode* node) {
  Control* controller = node ? node->GetTMController() : nullptr;
  return controller && controller->IsReplaceable() && !node->GetBoneNodeOnOff();
}

void SceneSavePre(NotifyInfo* info) {
  if (GetOperationState() == SavingAs) return;
  MaxSDK::PerformanceTools::Timer totalTimer;
  totalTimer.StartTimer();
  int step = StepNone;
  double collectTime = 0.0;
  try {
    PreSaveSteps(info, step, collectTime);
  } catch (const MAXException& e) {
    ReportOperationError(L"Error Saving Scene in PreSave", step, &e);
  } catch (...) {
    ReportOperationError(L"Unknown Error Saving Scene in PreSave", step);
  }
  // The host writes the file next: references to parked content must stay
  // weak, failure or not.
  SetOperationState(Saved);
  HoldPersistRefsForWrite();
  if (GetPrintTimes()) {
    PrintPreSaveTimes(collectTime, totalTimer.EndTimer());
    PhaseTimer().StartTimer();
  }
}

void SceneSavePost() {
  if (GetOperationState() == SavingAs) return;
  ReleasePersistRefs();
  if (GetPrintTimes()) {
    PrintSaveTime(PhaseTimer().EndTimer());
    PhaseTimer().StartTimer();
  }
  if (GetHelperList().Count() == 0) {
    gSaveMerged = FALSE;
    SetOperationState(Idle);
    return;
  }
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // The host cleared the mark when the file took the scene; after a failed
  // write the scene is still unsaved, whatever putting it back changes.
  const BOOL required = IsSaveRequired();
  SetOperationState(PostSave);
  Interface* ip = GetCOREInterface();
  INode* root = ip->GetRootNode();
  RelinkNodes();
  RestorePlaceholders();
  ReattachNodes();
  // A merged save had the records remember nothing.
  if (!gSaveMerged) {
    RestoreStep(StepPostSaveLinkingRestore, [&] {
      for (KelvaronsHelper* helper : HelpersUnderRoot(root))
        for (int i = 0; i < helper->refNodes.Count(); ++i)
          if (RefNode* record = helper->refNodes[i]) record->RestoreAfterSave();
    });
  }
  RestoreStep(StepPostSaveRestore, [&] {
    SaveLists& lists = Lists();
    INode* holderNode = lists.holderNode;
    lists.holderNode = nullptr;
    lists.holder = nullptr;
    if (holderNode) ip->DeleteNode(holderNode);
  });
  RestoreStep(StepPostSaveRestore, [&] { RemoveHiddenEntry(root); });
  SetSaveRequiredFlag(required);
  if (GetPrintTimes()) PrintPostSaveTime(PhaseTimer().EndTimer());
  SetOperationState(Idle);
  if (gSaveMerged) {
    gSaveMerged = FALSE;
    // The viewport content comes back.
    RestoreStep(StepPostSaveRestore, [&] { ReloadSwapped(root, FALSE); });
    // Swapping back what was swapped for the write is no change of the
    // user's: the scene still matches the file just written.
    SetSaveRequiredFlag(required);
  }
  RestoreAnimationWorkbench();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void PreSaveCallback(void*, NotifyInfo* info) { SceneSavePre(info); }

void PostSaveCallback(void*, NotifyInfo*) { SceneSavePost(); }

// RefAnimCAT's limb entries: the limb tree, the IK targets and up nodes the
// user made on limbs (known by a key name that outlives a reload), the
// records of a new IK target's layered transform, their re-creation after a
// reload, and the rig's footprint nodes.
#include "handlers/rigs/RefAnimCAT.h"

#include "anim/Control.h"
#include "entry/Resources.h"
#include "handlers/rigs/CATCalls.h"
#include "params/IParamBlock2.h"
#include "records/RefBase.h"
#include "scene/INode.h"
#include "undo/Hold.h"
#include "util/StringTabUtils.h"

namespace {

// Limb functions.
constexpr FunctionID kCreateIKTarget = 0;
constexpr FunctionID kCreateUpNode = 3;
constexpr FunctionID kGetIKTarget = 9;
constexpr FunctionID kGetUpNode = 10;
constexpr FunctionID kHasFootprints = 11;
constexpr FunctionID kIsArm = 12;
// Hub and limb parameters (block 0): a hub's limbs and the controllers that
// lead to further hubs (each one's block 0 parameter 2), a limb's hub, and
// the nodes a footprint holder keeps.
constexpr ParamID kHubLimbs = 11;
constexpr ParamID kHubBranches = 9;
constexpr ParamID kBranchHub = 2;
constexpr ParamID kLimbHub = 1;
constexpr ParamID kFootprintNodes = 12;
// Where a new IK target's layers sit below its node: TM, its sub-animatable 1
// "LayerTrans", then each layer "L".
constexpr int kLayerTransSub = 1;

IParamBlock2* Block0(Animatable* anim) { return anim ? anim->GetParamBlock(0) : nullptr; }

bool HasParam(IParamBlock2* block, ParamID id) { return block && block->IDtoIndex(id) >= 0; }

bool IsLimb(Animatable* limb) {
  return GetCATInterface(limb, CAT_LIMB_INTERFACE_ID) && GetCATInterface(limb, CAT_CONTROL_INTERFACE_ID);
}

INode* LimbNode(Animatable* limb, FunctionID fid) {
  FPValue v;
  CallCAT(limb, CAT_LIMB_INTERFACE_ID, fid, v);
  return ResultNode(v);
}

bool LimbFlag(Animatable* limb, FunctionID fid) {
  FPValue v;
  CallCAT(limb, CAT_LIMB_INTERFACE_ID, fid, v);
  return (ResultInt(v) & 0xFF) != 0;
}

WStr ControlName(Animatable* anim) {
  FPValue v;
  CallCAT(anim, CAT_CONTROL_INTERFACE_ID, kGetCATLimbOrHubName, v);
  return ResultString(v);
}

Animatable* RootHub(Animatable* ctrl) {
  FPValue v;
  CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRootHub, v);
  return ResultRefTarg(v);
}

// Records a locally made node of a limb once under its key name, or forgets
// every entry of the name when the node went; flag follows the node.
// Answers true when a node was made.
bool FollowLimbNode(INode* node, int& flag, StringTab& names, const WStr& key) {
  if (node && !flag) {
    if (theHold.Holding()) theHold.Put(new StringTabRestore(&names));
    flag = 1;
    if (FindStringInTab(names, key) < 0) names.Append(new WStr(key));
    return true;
  }
  if (!node && flag) {
    if (theHold.Holding()) theHold.Put(new StringTabRestore(&names));
    flag = 0;
    RemoveStringFromTab(names, key);
  }
  return false;
}

} // namespace

WStr GetLimbKeyName(Animatable* limb) {
  if (!IsLimb(limb)) return WStr();
  WStr key = WStr(LimbFlag(limb, kIsArm) ? L"Arm" : L"Leg") + ControlName(limb);
  IParamBlock2* block = Block0(limb);
  Animatable* hub = HasParam(block, kLimbHub) ? block->GetReferenceTarget(kLimbHub) : nullptr;
  if (hub && GetCATInterface(hub, CAT_CONTROL_INTERFACE_ID)) key = ControlName(hub) + key;
  return key;
}

void CollectLimbTree(Animatable* hub, Tab<ReferenceTarget*>& limbs) {
  IParamBlock2* block = Block0(hub);
  if (!block) return;
  if (HasParam(block, kHubLimbs))
    for (int i = 0; i < block->Count(kHubLimbs); ++i) limbs.Append(block->GetReferenceTarget(kHubLimbs, 0, i));
  if (!HasParam(block, kHubBranches)) return;
  Tab<Animatable*> beyond;
  for (int i = 0; i < block->Count(kHubBranches); ++i) {
    IParamBlock2* branch = Block0(block->GetReferenceTarget(kHubBranches, 0, i));
    if (Animatable* next = HasParam(branch, kBranchHub) ? branch->GetReferenceTarget(kBranchHub) : nullptr)
      beyond.Append(next);
  }
  for (int i = 0; i < beyond.Count(); ++i) CollectLimbTree(beyond[i], limbs);
}

void CollectFootprintNodes(Animatable* ctrl, Tab<INode*>& nodes) {
  Tab<ReferenceTarget*> limbs;
  CollectLimbTree(RootHub(ctrl), limbs);
  for (int i = 0; i < limbs.Count(); ++i) {
    if (!GetCATInterface(limbs[i], CAT_LIMB_INTERFACE_ID) || !LimbFlag(limbs[i], kHasFootprints)) continue;
    INode* target = LimbNode(limbs[i], kGetIKTarget);
    Control* tm = target ? target->GetTMController() : nullptr;
    Animatable* holder = tm && tm->NumSubs() > 0 ? tm->SubAnim(0) : nullptr;
    auto* maker = dynamic_cast<ReferenceMaker*>(holder);
    if (!maker) continue;
    for (int j = 0; j < holder->NumSubs() && j < maker->NumRefs(); ++j) {
      IParamBlock2* block = Block0(maker->GetReference(j));
      if (!HasParam(block, kFootprintNodes)) continue;
      for (int k = 0; k < block->Count(kFootprintNodes); ++k) {
        INode* node = block->GetINode(kFootprintNodes, 0, k);
        bool known = false;
        for (int n = 0; n < nodes.Count() && !known; ++n) known = nodes[n] == node;
        if (node && !known) nodes.Append(node);
      }
    }
  }
}

void RefAnimCAT::ReleaseLimbs() {
  const int first = 2 + static_cast<int>(layers_.size());
  for (std::size_t i = 0; i < limbs_.size(); ++i) ReplaceReference(first + static_cast<int>(i), nullptr);
  limbs_.clear();
}

void RefAnimCAT::CollectLimbs(Animatable* ctrl) {
  ReleaseLimbs();
  if (!GetCATInterface(ctrl, CAT_PARENT_INTERFACE_ID)) return;
  Tab<ReferenceTarget*> tree;
  if (Animatable* hub = RootHub(ctrl)) CollectLimbTree(hub, tree);
  // The table is complete before references are set: their indices follow
  // its size.
  for (int i = 0; i < tree.Count(); ++i) limbs_.push_back(std::make_unique<CATLimb>());
  const int first = 2 + static_cast<int>(layers_.size());
  for (int i = 0; i < tree.Count(); ++i) {
    if (!tree[i] || !IsLimb(tree[i])) continue;
    CATLimb& limb = *limbs_[static_cast<std::size_t>(i)];
    limb.hasIKTarget = LimbNode(tree[i], kGetIKTarget) ? 1 : 0;
    limb.hasUpNode = LimbNode(tree[i], kGetUpNode) ? 1 : 0;
    ReplaceReference(first + i, tree[i]);
  }
}

CATLimb* RefAnimCAT::FindLimb(ReferenceTarget* limb) {
  for (const auto& entry : limbs_)
    if (entry->limb && entry->limb == limb) return entry.get();
  return nullptr;
}

void RefAnimCAT::ReadLimbNodes(CATLimb& limb) {
  if (!GetCATInterface(limb.limb, CAT_LIMB_INTERFACE_ID)) return;
  limb.hasIKTarget = LimbNode(limb.limb, kGetIKTarget) ? 1 : 0;
  limb.hasUpNode = LimbNode(limb.limb, kGetUpNode) ? 1 : 0;
}

void RefAnimCAT::CheckLimbNodes(CATLimb& limb) {
  if (!GetCATInterface(limb.limb, CAT_LIMB_INTERFACE_ID)) return;
  const WStr key = GetLimbKeyName(limb.limb);
  INode* target = LimbNode(limb.limb, kGetIKTarget);
  if (FollowLimbNode(target, limb.hasIKTarget, ikTargetNames_, key)) {
    HelperNotifyAnim(target, nullptr);
    // Keyed where it stands, so that the target keeps its place when the
    // rig is merged again.
    target->SetNodeTM(0, target->GetNodeTM(0));
    AddIKTargetRecords(target);
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  }
  INode* up = LimbNode(limb.limb, kGetUpNode);
  if (FollowLimbNode(up, limb.hasUpNode, upNodeNames_, key)) {
    HelperNotifyAnim(up, nullptr);
    up->SetNodeTM(0, up->GetNodeTM(0));
    AddIKTargetRecords(up);
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  }
}

void RefAnimCAT::AddIKTargetRecords(INode* node) {
  Control* tm = node ? node->GetTMController() : nullptr;
  ReferenceTarget* layers = tm && tm->NumRefs() > 0 ? tm->GetReference(0) : nullptr;
  if (!layers || layers->ClassID() != kCATLayerTransClassID) return;
  RefBase* record = FindRefBase(node);
  if (!record) return;
  bool added = false;
  for (int i = 0; i < layers->NumRefs(); ++i) {
    ReferenceTarget* layer = layers->GetReference(i);
    if (!layer || layer->ClassID() == kCATLayerTransSkipClassID) continue;
    record->AddRefAnimForAnim(layer, layers, PathNames{WStr(GetString(IDS_PATH_TM)), WStr(L"LayerTrans"), WStr(L"L")},
                              PathNumbers{3, kLayerTransSub + 1, i + 1}, TRUE);
    added = true;
  }
  if (added) record->RebuildSubAnimTree();
}

void RefAnimCAT::ReApplyLimbs(Animatable* ctrl) {
  CollectLimbs(ctrl);
  for (int n = 0; n < ikTargetNames_.Count(); ++n)
    for (const auto& limb : limbs_)
      if (limb->limb && !limb->hasIKTarget && GetLimbKeyName(limb->limb) == *ikTargetNames_[n]) {
        CallCAT(limb->limb, CAT_LIMB_INTERFACE_ID, kCreateIKTarget);
        limb->hasIKTarget = 1;
      }
  for (int n = 0; n < upNodeNames_.Count(); ++n)
    for (const auto& limb : limbs_)
      if (limb->limb && !limb->hasUpNode && GetLimbKeyName(limb->limb) == *upNodeNames_[n]) {
        CallCAT(limb->limb, CAT_LIMB_INTERFACE_ID, kCreateUpNode);
        limb->hasUpNode = 1;
      }
}

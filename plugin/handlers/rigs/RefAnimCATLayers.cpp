// RefAnimCAT's layer entries: capture from the live rig, comparison, the
// rebuild of a reloaded rig's layer stack, and the preset that unwelds a
// motion layer's branches.
#include "handlers/rigs/RefAnimCAT.h"

#include "entry/Resources.h"
#include "handlers/rigs/CATCalls.h"
#include "handlers/rigs/ExchangeFile.h"
#include "handlers/rigs/WeldedLeavesPreset.h"
#include "noderef/RefNode.h"
#include "params/IParamBlock2.h"
#include "records/RefBase.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"

namespace {

// Layer-root functions.
constexpr FunctionID kAddLayer = 0;
constexpr FunctionID kRemoveLayer = 2;
constexpr FunctionID kGetRootIndex22 = 22;
constexpr FunctionID kSetRootIndex22 = 23;
constexpr FunctionID kGetRootIndex24 = 24;
constexpr FunctionID kSetRootIndex24 = 25;
// Control functions of a layer.
constexpr FunctionID kGetLayerName = 1;
constexpr FunctionID kGetLayerColor = 3;
constexpr FunctionID kSetLayerColor = 4;
constexpr FunctionID kGetLayerMethod = 5;
constexpr FunctionID kGetLayerEnabled = 6;
constexpr FunctionID kSetLayerEnabled = 7;
constexpr FunctionID kGetTransformNodeOn = 8;
constexpr FunctionID kSetTransformNodeOn = 9;
constexpr FunctionID kGetRemoveDisp = 10;
constexpr FunctionID kSetRemoveDisp = 11;
// Motion functions.
constexpr FunctionID kLoadPreset = 1;
constexpr FunctionID kAddSubLayer = 3;
constexpr FunctionID kGetStepMasks = 11;
constexpr FunctionID kSetStepMasks = 12;
// The motion layer's parameters (block 0 of its sub-animatable 4) and its
// branches' (block 0 of each branch).
constexpr ParamID kMotionPathNode = 8;
constexpr ParamID kMotionWalkMode = 24;
constexpr ParamID kBranchWelded = 9;
constexpr ParamID kBranchGroupTable = 11;
// A layer's transform node.
constexpr int kLayerTransformNodeRef = 3;

// Gives null for a null parent or an index out of range, so calls can be nested without a test at
// each level.
Animatable* Sub(Animatable* anim, int i) { return anim && i >= 0 && i < anim->NumSubs() ? anim->SubAnim(i) : nullptr; }

Animatable* LayerList(Animatable* ctrl) { return Sub(ctrl, 2); }

IParamBlock2* Block0(Animatable* anim) { return anim ? anim->GetParamBlock(0) : nullptr; }

// A block without the parameter gives a negative index. The readers ask this first and fall back
// to 0, null or false.
bool HasParam(IParamBlock2* block, ParamID id) { return block && block->IDtoIndex(id) >= 0; }

IParamBlock2* MotionBlock(Animatable* layer) { return Block0(Sub(layer, 4)); }

// Makes any two nonzero values equal, so a flag kept as 1 and read back as 255 does not count as
// an edit.
bool IsFlagSet(int value) { return value != 0; }

int ReadInt(Animatable* anim, Interface_ID id, FunctionID fid) {
  FPValue v;
  CallCAT(anim, id, fid, v);
  return ResultInt(v);
}

BYTE ReadLowByte(Animatable* anim, Interface_ID id, FunctionID fid) {
  // Keeps the low byte: -1 becomes 255 and 256 becomes 0.
  return static_cast<BYTE>(ReadInt(anim, id, fid) & 0xFF);
}

// The method names read from a layer have a space, as in "Relative Local", while MethodName passes
// "RelativeLocal" when a layer is added. The two spellings must not be merged. An unknown name
// counts as absolute.
BYTE LayerTypeOf(const WStr& method) {
  if (method == L"Relative Local") return kLayerRelativeLocal;
  if (method == L"Relative World") return kLayerRelativeWorld;
  if (method == L"CATMotion") return kLayerMotion;
  return kLayerAbsolute;
}

BYTE ReadLayerType(Animatable* layer) {
  FPValue v;
  CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kGetLayerMethod, v);
  return LayerTypeOf(ResultString(v));
}

const wchar_t* MethodName(BYTE type) {
  switch (type) {
  case kLayerRelativeLocal: return L"RelativeLocal";
  case kLayerRelativeWorld: return L"RelativeWorld";
  case kLayerMotion: return L"CATMotion";
  default: return L"Absolute";
  }
}

WStr ReadLayerName(Animatable* layer) {
  FPValue v;
  CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kGetLayerName, v);
  return ResultString(v);
}

void ReadLayerColor(Animatable* layer, float rgb[3]) {
  FPValue v;
  CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kGetLayerColor, v);
  ResultColor(v, rgb);
}

// The sub-layers are found at 4, 0, 0 below the layer; a missing step on the way gives 0.
int ReadSubLayerCount(Animatable* layer) {
  Animatable* subLayers = Sub(Sub(Sub(layer, 4), 0), 0);
  return subLayers ? subLayers->NumSubs() : 0;
}

BYTE ReadWalkMode(Animatable* layer) {
  IParamBlock2* block = MotionBlock(layer);
  return HasParam(block, kMotionWalkMode) ? static_cast<BYTE>(block->GetInt(kMotionWalkMode)) : 0;
}

INode* ReadPathNode(Animatable* layer) {
  IParamBlock2* block = MotionBlock(layer);
  return HasParam(block, kMotionPathNode) ? block->GetINode(kMotionPathNode) : nullptr;
}

// A branch without the parameter is not reported as unwelded.
bool BranchUnwelded(Animatable* branch) {
  IParamBlock2* block = Block0(branch);
  return HasParam(block, kBranchWelded) && block->GetInt(kBranchWelded) == 0;
}

// A group has the table parameter but no entries in it. A branch without the parameter is treated
// as a leaf.
bool IsBranchGroup(Animatable* branch) {
  IParamBlock2* block = Block0(branch);
  return HasParam(block, kBranchGroupTable) && block->Count(kBranchGroupTable) == 0;
}

// Works on a copy, so the walk's running prefix stays as it is for the next sibling.
BranchPath With(const BranchPath& prefix, const WStr& name) {
  BranchPath path = prefix;
  path.push_back(name);
  return path;
}

// The branches of layer whose leaves are not welded, in walk order: limbs
// and groups below the motion root's sub-animatables from 3 on.
BranchPaths CollectCATMotionBranches(Animatable* layer) {
  BranchPaths paths;
  Animatable* root = Sub(layer, 4);
  if (!root) return paths;
  // Holds the names of the levels above the current branch. A leaf directly below them gives a
  // path of three names, and a leaf inside a group gives four.
  BranchPath prefix;
  for (int i = 3; i < root->NumSubs(); ++i) {
    Animatable* a = root->SubAnim(i);
    // The loop below starts at 1, so fewer than two sub-animatables leave nothing to visit. The
    // skip comes before the push, which keeps pushes and pops paired.
    if (!a || a->NumSubs() < 2) continue;
    prefix.push_back(WStr(root->SubAnimName(i, false).data()));
    for (int j = 1; j < a->NumSubs(); ++j) {
      Animatable* b = a->SubAnim(j);
      if (!b || b->NumSubs() == 0) continue;
      prefix.push_back(WStr(a->SubAnimName(j, false).data()));
      for (int k = 0; k < b->NumSubs(); ++k) {
        Animatable* c = b->SubAnim(k);
        if (!c) continue;
        const WStr name(b->SubAnimName(k, false).data());
        if (IsBranchGroup(c)) {
          if (c->NumSubs() == 0) continue;
          const BranchPath group = With(prefix, name);
          for (int l = 0; l < c->NumSubs(); ++l)
            if (BranchUnwelded(c->SubAnim(l))) paths.push_back(With(group, WStr(c->SubAnimName(l, false).data())));
        } else if (BranchUnwelded(c)) {
          paths.push_back(With(prefix, name));
        }
      }
      prefix.pop_back();
    }
    prefix.pop_back();
  }
  return paths;
}

} // namespace

// ---------------------------------------------------------------------------
// Capture.

void RefAnimCAT::SetPathNode(int index, INode* node) { ReplaceReference(2 + index, node); }

// Clears the references while the table still has its entries, because reference 2 + i belongs to
// layer i. Limb references are numbered after the layers, so clearing the table moves their
// indices.
void RefAnimCAT::ReleaseLayers() {
  for (std::size_t i = 0; i < layers_.size(); ++i) SetPathNode(static_cast<int>(i), nullptr);
  layers_.clear();
}

// Captures one live layer into the entry at index, which must already exist. The motion fields are
// read for motion layers alone.
void RefAnimCAT::FillLayer(int index, Animatable* layer) {
  CATLayer& kept = *layers_[static_cast<std::size_t>(index)];
  kept.enabled = ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetLayerEnabled) & 0xFF;
  ReadLayerColor(layer, kept.color);
  kept.name = ReadLayerName(layer);
  kept.removeDisp = ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetRemoveDisp);
  kept.transformNodeOn = ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetTransformNodeOn);
  kept.type = ReadLayerType(layer);
  if (kept.type != kLayerMotion) return;
  hasMotionLayer_ = TRUE;
  kept.numSubLayers = ReadSubLayerCount(layer);
  kept.walkMode = ReadWalkMode(layer);
  // Set as a reference and not by plain assignment, so that the record is told about the node.
  // This needs the layer table at its full size.
  SetPathNode(index, ReadPathNode(layer));
  kept.stepMasks = ReadLowByte(layer, CAT_MOTION_INTERFACE_ID, kGetStepMasks);
  kept.notWeldedBranches = CollectCATMotionBranches(layer);
}

void RefAnimCAT::CollectLayers(Animatable* ctrl) {
  ReleaseLayers();
  Animatable* list = LayerList(ctrl);
  // Without a layer list the table stays empty and the root indices keep their previous values.
  if (!list) return;
  // The references of path nodes follow the table, so it is filled first.
  for (int i = 0; i < list->NumSubs(); ++i) layers_.push_back(std::make_unique<CATLayer>());
  for (int i = 0; i < list->NumSubs(); ++i) {
    Animatable* layer = list->SubAnim(i);
    // A layer without the control interface keeps its default entry, so that entry i still stands
    // for sub-animatable i.
    if (layer && GetCATInterface(layer, CAT_CONTROL_INTERFACE_ID)) FillLayer(i, layer);
  }
  const bool hasRoot = GetCATInterface(ctrl, CAT_LAYER_ROOT_INTERFACE_ID) != nullptr;
  rootIndex22_ = hasRoot ? ReadInt(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kGetRootIndex22) : 0;
  rootIndex24_ = hasRoot ? ReadInt(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kGetRootIndex24) : 0;
}

// ---------------------------------------------------------------------------
// Comparison.

bool RefAnimCAT::LayerDiffers(const CATLayer& kept, Animatable* layer) {
  // Compares one kept layer with the live one and stops at the first difference. The motion values
  // are reached only when everything before them matches and both are motion layers.
  if (IsFlagSet(kept.enabled) != IsFlagSet(ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetLayerEnabled) & 0xFF))
    return true;
  float rgb[3];
  ReadLayerColor(layer, rgb);
  // Exact: any change of colour is a local edit.
  if (rgb[0] != kept.color[0] || rgb[1] != kept.color[1] || rgb[2] != kept.color[2]) return true;
  if (!(ReadLayerName(layer) == kept.name)) return true;
  if (IsFlagSet(kept.removeDisp) != IsFlagSet(ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetRemoveDisp))) return true;
  if (IsFlagSet(kept.transformNodeOn) != IsFlagSet(ReadInt(layer, CAT_CONTROL_INTERFACE_ID, kGetTransformNodeOn)))
    return true;
  const BYTE type = ReadLayerType(layer);
  if (type != kept.type) return true;
  if (type != kLayerMotion) return false;
  // Noted here as well as in FillLayer, so a comparison without a new capture also records that
  // the rig has a motion layer.
  hasMotionLayer_ = TRUE;
  if (kept.numSubLayers != ReadSubLayerCount(layer) || kept.walkMode != ReadWalkMode(layer) ||
      kept.pathNode != ReadPathNode(layer))
    return true;
  if (CollectCATMotionBranches(layer) != kept.notWeldedBranches) return true;
  // The masks are compared as on or off, so 1 against 3 is no difference. A layer without the
  // motion interface counts as equal.
  return GetCATInterface(layer, CAT_MOTION_INTERFACE_ID) &&
         IsFlagSet(kept.stepMasks) != IsFlagSet(ReadLowByte(layer, CAT_MOTION_INTERFACE_ID, kGetStepMasks));
}

bool RefAnimCAT::LayersDiffer(Animatable* ctrl) {
  if (rootIndex22_ != ReadInt(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kGetRootIndex22) ||
      rootIndex24_ != ReadInt(ctrl, CAT_LAYER_ROOT_INTERFACE_ID, kGetRootIndex24))
    return true;
  Animatable* list = LayerList(ctrl);
  if (!list) return false;
  // Besides being a difference in itself, this test keeps the index into layers_ below within
  // range.
  if (static_cast<std::size_t>(list->NumSubs()) != layers_.size()) return true;
  for (int i = 0; i < list->NumSubs(); ++i) {
    Animatable* layer = list->SubAnim(i);
    if (!layer || !GetCATInterface(layer, CAT_CONTROL_INTERFACE_ID)) continue;
    if (LayerDiffers(*layers_[static_cast<std::size_t>(i)], layer)) return true;
  }
  return false;
}

void RefAnimCAT::CheckLayers(Animatable* ctrl) {
  // Once the layers are marked as overridden they are not compared again here, and the captured
  // table stays as it is.
  if ((overriddenParams_ & LayersBit) || !GetCATInterface(ctrl, CAT_LAYER_ROOT_INTERFACE_ID)) return;
  if (!LayersDiffer(ctrl)) return;
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
  SetParamBits(LayersBit, TRUE);
  // Captures the edited state, which is what ReApplyLayers later builds on the reloaded rig.
  CollectLayers(ctrl);
  // The layers go back with the rig mode they were edited in.
  SetParamBits(CATModeBit, TRUE);
}

void RefAnimCAT::ScanCATMotionLayers(Animatable* ctrl) {
  // ReadLayerCount renews layerCount_, so the old value is saved first. With an unchanged count
  // the layers are not scanned.
  const int before = layerCount_;
  ReadLayerCount(ctrl);
  if (layerCount_ == before) return;
  Animatable* list = LayerList(ctrl);
  bool motion = false;
  for (int i = 0; list && i < list->NumSubs() && !motion; ++i) {
    Animatable* layer = list->SubAnim(i);
    motion = layer && GetCATInterface(layer, CAT_CONTROL_INTERFACE_ID) && ReadLayerType(layer) == kLayerMotion;
  }
  if (!motion) return;
  // Set when the count has changed and a motion layer is present, whichever layer was added or
  // removed.
  motionLayerAdded_ = TRUE;
  FPValue v;
  if (!CallCAT(ctrl, CAT_PARENT_INTERFACE_ID, kGetCATRigNodes, v)) return;
  const Tab<INode*> nodes = ResultNodeTab(v);
  // The parent node's own record is this record's owner, which Collect
  // marks; the others compare their trees at their next collect.
  for (int i = 1; i < nodes.Count(); ++i)
    if (RefBase* record = nodes[i] ? FindRefBase(nodes[i]) : nullptr) record->MarkDirty();
}

// ---------------------------------------------------------------------------
// Re-apply.

void RefAnimCAT::WriteWeldedLeavesPreset(Animatable* layer, const BranchPaths& paths) {
  // No unwelded branches means there is nothing to load, and the layer is left as it was created.
  if (paths.empty()) return;
  const WStr path = ExchangeFilePath(IDS_CAT_WELDED_LEAVES_PRESET);
  const std::vector<BYTE> bytes = WeldedLeavesPresetBytes(paths);
  // The preset is handed over as a file. If the write fails the load is skipped, so that a file
  // left from an earlier layer is not applied to this one.
  if (!WriteExchangeFile(path, bytes.data(), static_cast<int>(bytes.size()))) return;
  CallCAT(layer, CAT_MOTION_INTERFACE_ID, kLoadPreset, {FPValue(TYPE_TSTR, path.data()), FPValue(TYPE_BOOL, FALSE)});
}

void RefAnimCAT::ReApplyMotionLayer(const CATLayer& kept, Animatable* layer) {
  if (IParamBlock2* block = MotionBlock(layer)) {
    // The cast selects the overload for a reference. A null path node is passed on too and clears
    // the parameter.
    if (HasParam(block, kMotionPathNode)) block->SetValue(kMotionPathNode, 0, static_cast<ReferenceTarget*>(kept.pathNode));
    if (HasParam(block, kMotionWalkMode)) block->SetValue(kMotionWalkMode, 0, static_cast<int>(kept.walkMode));
  }
  WriteWeldedLeavesPreset(layer, kept.notWeldedBranches);
  if (!GetCATInterface(layer, CAT_MOTION_INTERFACE_ID)) return;
  // Starts at 1 because the first sub-layer is taken to exist already: a kept count of 3 makes two
  // calls.
  for (int i = 1; i < kept.numSubLayers; ++i) {
    // Reference messages are held back for one call at a time; each disable needs its enable, so
    // no exit may be put between them.
    DisableRefMsgs();
    CallCAT(layer, CAT_MOTION_INTERFACE_ID, kAddSubLayer);
    EnableRefMsgs();
  }
  CallCAT(layer, CAT_MOTION_INTERFACE_ID, kSetStepMasks, {FPValue(TYPE_BOOL, kept.stepMasks)});
}

// Rebuilds the live stack from the kept table: removes the layers present, then adds each kept one
// and sets its values through the layer's own interfaces.
void RefAnimCAT::ReApplyLayers(Animatable* ctrl) {
  Animatable* list = LayerList(ctrl);
  if (!list || !GetCATInterface(list, CAT_LAYER_ROOT_INTERFACE_ID)) return;
  // Goes from the last layer to the first, so that a removal does not shift the indices still to
  // be removed.
  for (int i = list->NumSubs() - 1; i >= 0; --i)
    CallCAT(list, CAT_LAYER_ROOT_INTERFACE_ID, kRemoveLayer, {FPValue(TYPE_INDEX, i)});
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const CATLayer& kept = *layers_[i];
    CallCAT(list, CAT_LAYER_ROOT_INTERFACE_ID, kAddLayer,
            {FPValue(TYPE_TSTR, kept.name.data()), FPValue(TYPE_NAME, MethodName(kept.type))});
    // Relies on the new layer standing at the same index as its kept entry, which holds when the
    // list was emptied and the adds succeed in order. If none is found there, the entry is
    // skipped.
    Animatable* layer = Sub(list, static_cast<int>(i));
    if (!layer || !GetCATInterface(layer, CAT_CONTROL_INTERFACE_ID)) continue;
    FPValue color;
    // The Color is a temporary, so it is loaded by value and not by address.
    color.LoadColorByValue(Color(kept.color[0], kept.color[1], kept.color[2]));
    CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kSetLayerEnabled, {FPValue(TYPE_BOOL, kept.enabled)});
    CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kSetLayerColor, {color});
    CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kSetRemoveDisp, {FPValue(TYPE_BOOL, kept.removeDisp)});
    CallCAT(layer, CAT_CONTROL_INTERFACE_ID, kSetTransformNodeOn, {FPValue(TYPE_BOOL, kept.transformNodeOn)});
    if (kept.type == kLayerMotion) ReApplyMotionLayer(kept, layer);
  }
  CallCAT(list, CAT_LAYER_ROOT_INTERFACE_ID, kSetRootIndex22, {FPValue(TYPE_INDEX, rootIndex22_)});
  CallCAT(list, CAT_LAYER_ROOT_INTERFACE_ID, kSetRootIndex24, {FPValue(TYPE_INDEX, rootIndex24_)});
}

void RefAnimCAT::AddLayerTransformNodes(Animatable* ctrl) {
  if (!GetCATInterface(ctrl, CAT_LAYER_ROOT_INTERFACE_ID)) return;
  Animatable* list = LayerList(ctrl);
  for (int i = 0; list && i < list->NumSubs(); ++i) {
    Animatable* layer = list->SubAnim(i);
    auto* maker = dynamic_cast<ReferenceMaker*>(layer);
    if (!maker || !GetCATInterface(layer, CAT_CONTROL_INTERFACE_ID)) continue;
    // Reference 3 exists only when there are at least four references, so the count is checked
    // before it is asked for.
    if (maker->NumRefs() <= kLayerTransformNodeRef) continue;
    auto* node = dynamic_cast<INode*>(maker->GetReference(kLayerTransformNodeRef));
    // A node that already has a RefNode is left alone, so running this again does not add it
    // twice.
    if (node && !FindRefNode(node)) HelperNotifyAnim(node, nullptr);
  }
}

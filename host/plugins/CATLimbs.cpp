/*
 * Registers the classes, parameter blocks and script functions of a rig's hubs, limbs, IK targets
 * and footprints while static objects are initialised, then builds and copies those objects on
 * request. A limb is created by CreateCATLimb, which fills its block and appends it to a hub's
 * limb table; MakeSlotNode later reads that block, and the rig through the hub, to make the limb's
 * nodes. The script interfaces are thin switches over these methods. Constructors taking a loading
 * flag make their parameter block only when it is false, so a Clone that passes TRUE must supply
 * the block itself. Deleting an IK target node deletes its footprint nodes through a notification
 * handler.
 */
#include "CATLimbs.h"

#include "ClassDirectory.h"
#include "StandInClassDesc.h"
#include "notify/Notify.h"
#include "params/PBAccessor.h"
#include "params/ParamBlockDesc2.h"
#include "scene/DummyObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/FPParams.h"
#include "undo/Hold.h"

namespace {

constexpr USHORT kEntryCountChunk = 0x0300;
constexpr USHORT kFootprintCountChunk = 0x0310;
// MakeSlotNode numbers the footprints from 1 to this count, and the number goes into both the
// node's name and its starting position.
constexpr int kFootprintsPerLimb = 2;

// Create is overridden to pass the loading flag on to the constructor, which decides whether a
// parameter block is made. The result travels as void*, so the cast to Animatable settles which
// base address the caller gets back.
class CATHubDesc : public StandInClassDesc<CATHubControl> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CATHubControl(nullptr, loading)); }
};
class CATLimbDesc : public StandInClassDesc<CATLimbControl> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CATLimbControl(loading)); }
};
class CATIKTargetObjectDesc : public StandInClassDesc<CATIKTargetObject> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CATIKTargetObject(loading)); }
};

// The parameter blocks further down take the addresses of these descriptors. Static objects of one
// file are constructed in the order they are written, so the descriptors must stay above the
// blocks.
CATHubDesc hubDesc(L"CATHubControl", L"CATHubControl", CTRL_MATRIX3_CLASS_ID, CAT_HUB_CONTROL_CLASS_ID);
CATLimbDesc limbDesc(L"CATLimb", L"CATLimb", REF_TARGET_CLASS_ID, CAT_LIMB_CLASS_ID);
// No Create override is needed here: this controller's constructor takes a rig, not a loading
// flag. The same goes for the layer transform and the footprint set, whose constructors take a
// layer count.
StandInClassDesc<CATIKTargetControl> ikControlDesc(L"CATIKTarget", L"CATIKTarget", CTRL_MATRIX3_CLASS_ID,
                                                   CAT_IK_TARGET_CONTROL_CLASS_ID);
StandInClassDesc<CATLayerTransControl> layerTransDesc(L"CATLayerTrans", L"CATLayerTrans", CTRL_MATRIX3_CLASS_ID,
                                                      CAT_LAYER_TRANS_CLASS_ID);
CATIKTargetObjectDesc ikObjectDesc(L"CATIKTargetObject", L"CATIKTargetObject", HELPER_CLASS_ID,
                                   CAT_IK_TARGET_OBJECT_CLASS_ID);
class CATFootprintLayerDesc : public StandInClassDesc<CATFootprintLayer> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CATFootprintLayer(loading)); }
};
CATFootprintLayerDesc footprintLayerDesc(L"CATFootprintLayer", L"CATFootprintLayer", REF_TARGET_CLASS_ID,
                                         CAT_FOOTPRINT_LAYER_CLASS_ID);
StandInClassDesc<CATFootprintSet> footprintSetDesc(L"CATFootprints", L"CATFootprints", REF_TARGET_CLASS_ID,
                                                   CAT_FOOTPRINT_SET_CLASS_ID);

// The block is the reference after the base class's own.
ParamBlockDesc2 hubParams(0, L"CATHubControlParams", 0, &hubDesc, P_AUTO_CONSTRUCT, 1,
                          {ParamDef(CATHubControl::kBranches, L"branches", TYPE_REFTARG_TAB, P_READ_ONLY),
                           ParamDef(CATHubControl::kLimbs, L"limbs", TYPE_REFTARG_TAB, P_READ_ONLY)});
// A limb's hub is the hub whose limbs hold it: a reference back to the hub
// would close a loop, so the parameter keeps nothing and its reader finds
// the hub among the limb's dependents.
class LimbHubAccessor : public PBAccessor {
public:
  // Answers the first hub found, or null for a limb that no hub's block holds yet. Nothing is
  // cached, so each read walks the dependents again.
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID, int, TimeValue, Interval&) override {
    v.r = nullptr;
    auto* limb = dynamic_cast<ReferenceTarget*>(owner);
    if (!limb) return;
    for (ReferenceMaker* maker : limb->Dependents()) {
      // The hub holds the limb through its parameter block, so the direct dependent is the block
      // and the hub is one step further, as the block's owner. Dependents of another kind are
      // passed over.
      auto* block = dynamic_cast<IParamBlock2*>(maker);
      if (auto* hub = block ? dynamic_cast<CATHubControl*>(block->GetOwner()) : nullptr) {
        v.r = hub;
        return;
      }
    }
  }
};
LimbHubAccessor limbHubAccessor;

// The block is reference 2 because CATLimbNodes already uses 0 and 1 for the IK target and the up
// node.
ParamBlockDesc2 limbParams(0, L"CATLimbParams", 0, &limbDesc, P_AUTO_CONSTRUCT, 2,
                           {ParamDef(CATLimbControl::kHub, L"hub", TYPE_REFTARG, P_READ_ONLY).Accessor(&limbHubAccessor),
                            ParamDef(CATLimbControl::kName, L"name", TYPE_STRING, P_READ_ONLY),
                            ParamDef(CATLimbControl::kArm, L"arm", TYPE_INT, P_READ_ONLY),
                            ParamDef(CATLimbControl::kFootprints, L"footprints", TYPE_INT, P_READ_ONLY)});
ParamBlockDesc2 footprintParams(0, L"CATFootprintParams", 0, &footprintLayerDesc, P_AUTO_CONSTRUCT, 0,
                                {ParamDef(CATFootprintLayer::kFootprints, L"footprints", TYPE_TAB | TYPE_INODE,
                                          P_READ_ONLY)});
ParamBlockDesc2 ikObjectParams(0, L"CATIKTargetParams", 0, &ikObjectDesc, P_AUTO_CONSTRUCT, 0,
                               {ParamDef(CATIKTargetObject::kController, L"controller", TYPE_REFTARG, P_READ_ONLY)});

FPInterfaceDesc& LimbDesc() {
  static FPInterfaceDesc desc(CAT_LIMB_INTERFACE, L"CATLimb", 0, &limbDesc, FP_MIXIN);
  // A static initialiser runs once, so the functions are appended a single time however often the
  // descriptor is asked for. It must follow desc, which it fills.
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATCreateIKTarget, L"CreateIKTarget", TYPE_VOID))
        .AppendFunction(FPFunctionDef::Make(kCATCreateUpNode, L"CreateUpNode", TYPE_VOID))
        .AppendFunction(FPFunctionDef::Make(kCATGetIKTarget, L"GetIKTarget", TYPE_INODE))
        .AppendFunction(FPFunctionDef::Make(kCATGetUpNode, L"GetUpNode", TYPE_INODE))
        .AppendFunction(FPFunctionDef::Make(kCATHasFootprints, L"HasFootprints", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATIsArm, L"IsArm", TYPE_INT));
    return true;
  }();
  (void)filled;
  return desc;
}

// Shares CAT_CONTROL_INTERFACE with IKControlDesc below but is tied to the limb's class: the same
// interface ID offers the name on a limb and the parent node on an IK target controller.
FPInterfaceDesc& LimbNameDesc() {
  static FPInterfaceDesc desc(CAT_CONTROL_INTERFACE, L"CATLimbControl", 0, &limbDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATGetName, L"GetLimbName", TYPE_TSTR_BV));
    return true;
  }();
  (void)filled;
  return desc;
}

FPInterfaceDesc& IKControlDesc() {
  static FPInterfaceDesc desc(CAT_CONTROL_INTERFACE, L"CATIKTargetControl", 0, &ikControlDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATGetParentNode, L"GetCATParentNode", TYPE_INODE));
    return true;
  }();
  (void)filled;
  return desc;
}

// An IK target node about to be deleted takes its footprints along, each
// deleted inside this deletion; an undo or redo that takes the IK target out
// replays the footprints' own records instead.
void TakeFootprintsAlong(void*, NotifyInfo* info) {
  auto* node = static_cast<INode*>(info->callParam);
  if (!node) return;
  // Most nodes are no IK target: their controller's class rules them out
  // before the cast, which costs more than the rest of the handler, and
  // before anything else is looked at (every deleted node asks).
  Control* tm = node->GetTMController();
  if (!tm || tm->ClassID() != CAT_IK_TARGET_CONTROL_CLASS_ID || theHold.RestoreOrRedoing()) return;
  auto* ctrl = dynamic_cast<CATIKTargetControl*>(tm);
  // Reference 2 is empty for up nodes and for IK targets of limbs without footprints, which ends
  // the handler here.
  auto* footprints = ctrl ? ctrl->GetReference(2) : nullptr;
  if (!footprints) return;
  // Handles are gathered before anything is deleted, so the blocks are not read while their nodes
  // are going away. With 3 layers and 2 footprints the list holds 6 handles for 2 nodes; a
  // repeated handle whose node is gone from the scene finds nothing and is skipped.
  std::vector<ULONG> along;
  for (int i = 0; i < footprints->NumRefs(); ++i) {
    IParamBlock2* block = footprints->GetReference(i) ? footprints->GetReference(i)->GetParamBlock(0) : nullptr;
    for (int k = 0; block && k < block->Count(CATFootprintLayer::kFootprints); ++k)
      if (INode* footprint = block->GetINode(CATFootprintLayer::kFootprints, 0, k)) along.push_back(footprint->GetHandle());
  }
  // By handle, among the scene's nodes: every layer lists the same ones.
  Interface* ip = GetCOREInterface();
  for (ULONG handle : along)
    if (INode* footprint = ip->GetINodeByHandle(handle)) ip->DeleteNode(footprint, FALSE);
}

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  bool ok = true;
  // AddClass stands to the left of && so that it runs for each descriptor even after an earlier
  // one has failed; swapping the operands would stop registration at the first failure.
  for (ClassDesc* cd :
       std::initializer_list<ClassDesc*>{&hubDesc, &limbDesc, &ikControlDesc, &layerTransDesc, &ikObjectDesc,
                                         &footprintLayerDesc, &footprintSetDesc})
    ok = GetClassDirectory().AddClass(cd, whyNot) && ok;
  // Called for their side effect: the function descriptors are built and filled now instead of at
  // the first GetDesc.
  LimbDesc();
  LimbNameDesc();
  IKControlDesc();
  RegisterNotification(TakeFootprintsAlong, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  return ok;
}();

} // namespace

// ---------------------------------------------------------------------------
// Hubs.

CATHubControl::CATHubControl(CATParentControl* rig, BOOL loading) {
  // Without a rig, reference 0 stays empty.
  if (rig) ReplaceReference(0, rig);
  if (!loading) hubDesc.MakeAutoParamBlocks(this);
}

void CATHubControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATHubControl"); }

// Made with loading TRUE so that no fresh block is constructed; the copy's block comes from
// CloneBlockInto.
ReferenceTarget* CATHubControl::Clone(RemapDir& remap) {
  auto* copy = new CATHubControl(RigForCopy(remap), TRUE);
  copy->Copy(this);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// ---------------------------------------------------------------------------
// Limbs.

void CATLimbNodes::SetReference(int i, RefTargetHandle rtarg) {
  // Setting the node a slot already holds returns early and so sends no message; dependents hear
  // only of real changes.
  if (i < 0 || i >= 2 || nodes_[i] == rtarg) return;
  nodes_[i] = rtarg;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Both interfaces receive the limb while it is still under construction. They only store the
// reference, so nothing is called on the unfinished object.
CATLimbControl::CATLimbControl(BOOL loading) : limb_(*this), name_(*this) {
  if (!loading) limbDesc.MakeAutoParamBlocks(this);
}

void CATLimbControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATLimb"); }

// The interfaces are members of the limb, so the pointers handed out last only as long as the limb
// does.
BaseInterface* CATLimbControl::GetInterface(Interface_ID id) {
  if (id == CAT_LIMB_INTERFACE) return &limb_;
  if (id == CAT_CONTROL_INTERFACE) return &name_;
  return ReferenceTarget::GetInterface(id);
}

ReferenceTarget* CATLimbControl::Clone(RemapDir& remap) {
  auto* copy = new CATLimbControl(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// Reading kHub goes through LimbHubAccessor, so the answer is null until the limb sits in a hub's
// limb table.
CATHubControl* CATLimbControl::GetHub() {
  return pblock_ ? dynamic_cast<CATHubControl*>(pblock_->GetReferenceTarget(kHub)) : nullptr;
}

INode* CATLimbControl::GetSlotNode(NodeSlot slot) { return dynamic_cast<INode*>(GetReference(slot)); }

// Calling it again is harmless: a filled slot answers its node and nothing is made. A limb without
// a hub or rig still gets a node, but its controller then has no rig and no layered transform.
INode* CATLimbControl::MakeSlotNode(NodeSlot slot) {
  if (INode* existing = GetSlotNode(slot)) return existing;
  CATHubControl* hub = GetHub();
  CATParentControl* rig = hub ? hub->GetRig() : nullptr;
  Interface* ip = GetCOREInterface();
  auto* object = new CATIKTargetObject(FALSE);
  INode* node = ip->CreateObjectNode(object);
  auto* ctrl = new CATIKTargetControl(rig);
  node->SetTMController(ctrl);
  // The object's block names the controller as well as the node does, so the controller can be
  // reached from either.
  object->GetParamBlock(0)->SetValue(CATIKTargetObject::kController, 0, static_cast<ReferenceTarget*>(ctrl));
  const MCHAR* limbName = pblock_ ? pblock_->GetStr(kName) : nullptr;
  // Footprints belong to the IK target alone; an up node never gets them, whatever the limb's flag
  // says.
  if (slot == kIKTargetSlot && pblock_ && pblock_->GetInt(kFootprints)) {
    Tab<INode*> footprints;
    for (int i = 1; i <= kFootprintsPerLimb; ++i) {
      INode* footprint = ip->CreateObjectNode(new DummyObject());
      MSTR footprintName((std::wstring(limbName ? limbName : L"Limb") + L"Footprint" + std::to_wstring(i)).c_str());
      ip->MakeNameUnique(footprintName);
      footprint->SetName(footprintName.data());
      // Footprint i starts at x = 10 * i, so the two stand at 10 and 20 on the x axis and do not
      // overlap at the origin.
      Matrix3 tm(1);
      tm.SetTrans(Point3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
      footprint->SetNodeTM(0, tm);
      footprints.Append(footprint);
    }
    // Counted once, at the making. Without a rig, or with a rig that has no layers, the count is 0
    // and the max below still gives the set one entry, matching the minimum in CATIKTargetControl.
    const int layers = rig ? static_cast<int>(rig->Layers().layers.size()) : 0;
    ctrl->ReplaceReference(2, new CATFootprintSet(std::max(1, layers), footprints));
  }
  // A limb named LLeg gives LLegIKTarget or LLegUpNode; with no name stored, Limb takes its place.
  // MakeNameUnique may still alter the result before it is set.
  MSTR name((std::wstring(limbName ? limbName : L"Limb") + (slot == kIKTargetSlot ? L"IKTarget" : L"UpNode")).c_str());
  ip->MakeNameUnique(name);
  node->SetName(name.data());
  // Comes last because it ends in SetReference, which sends REFMSG_CHANGE: whoever listens to the
  // limb then finds a node that already has its controller, footprints and name.
  ReplaceReference(slot, node);
  return node;
}

FPInterfaceDesc* CATLimbInterface::GetDesc() { return &LimbDesc(); }

// The two create functions are declared void and leave result untouched; a script reads the node
// with the matching get function, which makes nothing and gives a null node for an empty slot. A
// limb without a block answers 0 to both flags.
FPStatus CATLimbInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  IParamBlock2* block = owner_.GetParamBlock(0);
  switch (fid) {
  case kCATCreateIKTarget: owner_.MakeSlotNode(CATLimbControl::kIKTargetSlot); return FPS_OK;
  case kCATCreateUpNode: owner_.MakeSlotNode(CATLimbControl::kUpNodeSlot); return FPS_OK;
  case kCATGetIKTarget: result.LoadNode(owner_.GetSlotNode(CATLimbControl::kIKTargetSlot)); return FPS_OK;
  case kCATGetUpNode: result.LoadNode(owner_.GetSlotNode(CATLimbControl::kUpNodeSlot)); return FPS_OK;
  case kCATHasFootprints: result.LoadInt(block ? block->GetInt(CATLimbControl::kFootprints) : 0); return FPS_OK;
  case kCATIsArm: result.LoadInt(block ? block->GetInt(CATLimbControl::kArm) : 0); return FPS_OK;
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

FPInterfaceDesc* CATLimbNameInterface::GetDesc() { return &LimbNameDesc(); }

FPStatus CATLimbNameInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  if (fid != kCATGetName) return FPS_NO_SUCH_FUNCTION;
  IParamBlock2* block = owner_.GetParamBlock(0);
  const MCHAR* name = block ? block->GetStr(CATLimbControl::kName) : nullptr;
  // A missing block or name is answered as an empty string, so the caller gets a string either
  // way.
  result.LoadString(name ? name : L"", TYPE_TSTR_BV);
  return FPS_OK;
}

// The hub must be non-null and already have its parameter block, since neither is checked. The
// limb's own parameters are set before it joins the hub, so it is complete once the hub can reach
// it. Its hub parameter is not set here: the accessor finds the hub from the table entry.
CATLimbControl* CreateCATLimb(CATHubControl* hub, const MCHAR* name, bool arm, bool footprints) {
  auto* limb = new CATLimbControl(FALSE);
  IParamBlock2* block = limb->GetParamBlock(0);
  block->SetValue(CATLimbControl::kName, 0, name);
  block->SetValue(CATLimbControl::kArm, 0, arm ? 1 : 0);
  block->SetValue(CATLimbControl::kFootprints, 0, footprints ? 1 : 0);
  IParamBlock2* hubBlock = hub->GetParamBlock(0);
  // The old count is the new limb's index: with 2 limbs, n is 2, the table grows to 3 and the limb
  // goes in at index 2. The table must grow before the value is set.
  const int n = hubBlock->Count(CATHubControl::kLimbs);
  hubBlock->SetCount(CATHubControl::kLimbs, n + 1);
  hubBlock->SetValue(CATHubControl::kLimbs, 0, static_cast<ReferenceTarget*>(limb), n);
  return limb;
}

// ---------------------------------------------------------------------------
// IK targets.

CATIKTargetControl::CATIKTargetControl(CATParentControl* rig) {
  // With no rig all three references stay null, which is the empty state Clone starts from.
  if (!rig) return;
  ReplaceReference(1, rig);
  ReplaceReference(0, new CATLayerTransControl(std::max<int>(1, static_cast<int>(rig->Layers().layers.size()))));
}

void CATIKTargetControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATIKTarget"); }

BaseInterface* CATIKTargetControl::GetInterface(Interface_ID id) {
  if (id == CAT_CONTROL_INTERFACE) return &control_;
  return MatrixControl::GetInterface(id);
}

RefTargetHandle CATIKTargetControl::GetReference(int i) {
  switch (i) {
  case 0: return layers_;
  case 1: return rig_;
  case 2: return footprints_;
  default: return nullptr;
  }
}

void CATIKTargetControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) layers_ = rtarg;
  else if (i == 1) rig_ = rtarg;
  else if (i == 2) footprints_ = rtarg;
}

// Sub-animatables are numbered differently from references: sub 0 is the footprints (reference 2)
// and sub 1 the layered transform (reference 0). This method, SubAnim and SubNumToRefNum must
// agree. Sub 0 has an empty name when there are no footprints.
MSTR CATIKTargetControl::SubAnimName(int i, bool) {
  return i == 0 && footprints_ ? MSTR(L"Footprints") : i == 1 ? MSTR(L"LayerTrans") : MSTR();
}

ReferenceTarget* CATIKTargetControl::Clone(RemapDir& remap) {
  auto* copy = new CATIKTargetControl();
  copy->Copy(this);
  copy->ReplaceReference(0, remap.CloneRef(layers_));
  // The rig is looked up, not cloned: if it is being copied in the same operation the new
  // controller joins the rig's copy, otherwise it stays with the original rig.
  ReferenceTarget* rigCopy = remap.FindMapping(rig_);
  copy->ReplaceReference(1, rigCopy ? rigCopy : rig_);
  if (footprints_) copy->ReplaceReference(2, remap.CloneRef(footprints_));
  BaseClone(this, copy, remap);
  return copy;
}

FPInterfaceDesc* CATIKTargetControl::ParentNodeInterface::GetDesc() { return &IKControlDesc(); }

FPStatus CATIKTargetControl::ParentNodeInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  if (fid != kCATGetParentNode) return FPS_NO_SUCH_FUNCTION;
  CATParentControl* rig = owner_.GetRig();
  // A controller without a rig still answers FPS_OK, with a null node.
  result.LoadNode(rig ? rig->GetParentNode() : nullptr);
  return FPS_OK;
}

CATLayerTransControl::CATLayerTransControl(int layers) : LayerSlots(kEntryCountChunk) {
  for (int i = 0; i < layers; ++i) AddEntry(new MatrixControl());
}

void CATLayerTransControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATLayerTrans"); }

ReferenceTarget* CATLayerTransControl::Clone(RemapDir& remap) {
  // Starts with 0 layers so that the copy holds just the cloned entries, with no new MatrixControl
  // ahead of them.
  auto* copy = new CATLayerTransControl(0);
  CloneEntriesInto(copy, remap);
  return copy;
}

CATIKTargetObject::CATIKTargetObject(BOOL loading) {
  if (!loading) ikObjectDesc.MakeAutoParamBlocks(this);
}

void CATIKTargetObject::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATIKTargetObject"); }

ReferenceTarget* CATIKTargetObject::Clone(RemapDir& remap) {
  auto* copy = new CATIKTargetObject(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// ---------------------------------------------------------------------------
// Footprints.

CATFootprintLayer::CATFootprintLayer(BOOL loading) {
  if (!loading) footprintLayerDesc.MakeAutoParamBlocks(this);
}

void CATFootprintLayer::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATFootprintLayer"); }

ReferenceTarget* CATFootprintLayer::Clone(RemapDir& remap) {
  auto* copy = new CATFootprintLayer(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// Each layer gets its own entry but lists the same nodes: 3 layers and 2 footprints make 3 entries
// that point to the same 2 nodes. Zero layers gives an empty set.
CATFootprintSet::CATFootprintSet(int layers, const Tab<INode*>& footprints) : LayerSlots(kFootprintCountChunk) {
  for (int i = 0; i < layers; ++i) {
    auto* entry = new CATFootprintLayer(FALSE);
    IParamBlock2* block = entry->GetParamBlock(0);
    // Sized first, because the loop below sets values by index.
    block->SetCount(CATFootprintLayer::kFootprints, footprints.Count());
    for (int k = 0; k < footprints.Count(); ++k)
      block->SetValue(CATFootprintLayer::kFootprints, 0, static_cast<ReferenceTarget*>(footprints[k]), k);
    AddEntry(entry);
  }
}

void CATFootprintSet::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATFootprints"); }

ReferenceTarget* CATFootprintSet::Clone(RemapDir& remap) {
  // The default of 0 layers leaves the set empty for CloneEntriesInto to fill.
  auto* copy = new CATFootprintSet();
  CloneEntriesInto(copy, remap);
  return copy;
}

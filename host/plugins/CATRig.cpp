/*
 * Carries a rig through a parent controller that holds its settings, layer stack and motion trees,
 * and member controllers that refer to it. The parent keeps no list of members: it finds them
 * among its dependents. A Set method records the old and new state, then the matching Put method
 * stores it and tells what changed, and undo and redo call Put again. Script calls arrive in
 * _dispatch_fn methods, which change a copy of the state and hand it back. A layer names its
 * motion tree by slot number, so slots keep their places when copied or saved.
 */
#include "CATRig.h"

#include "CATLimbs.h"
#include "ClassDirectory.h"
#include "SlotCountChunk.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/ParamBlockDesc2.h"
#include "scene/DummyObject.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/FPParams.h"
#include "undo/Hold.h"

#include <cstring>
#include <memory>

namespace {

// MatrixControl's chunk: the local matrix.
constexpr USHORT kMatrixChunk = 0x0100;
// The name, method and values chunks lie inside a layer's chunk; the others stand directly in the
// controller's data. Load finds chunks by these numbers, so a changed number leaves older data
// unread.
constexpr USHORT kSettingsChunk = 0x0200;
constexpr USHORT kLengthAxisChunk = 0x0210;
constexpr USHORT kLayerIndicesChunk = 0x0220;
constexpr USHORT kLayerChunk = 0x0230;
constexpr USHORT kLayerNameChunk = 0x0231;
constexpr USHORT kLayerMethodChunk = 0x0232;
constexpr USHORT kLayerValuesChunk = 0x0233;
constexpr USHORT kMotionSlotsChunk = 0x0240;

using Make = Animatable* (*)(BOOL loading);

// One descriptor class serves the five classes registered below; the make function is what builds
// the right type. The name pointer is kept, not copied, so it must point at text that lasts, as
// the literals here do.
class RigClassDesc : public ClassDesc2 {
public:
  RigClassDesc(const MCHAR* name, SClass_ID sc, Class_ID id, Make make) : name_(name), sc_(sc), id_(id), make_(make) {}
  int IsPublic() override { return 0; }
  // The pointer is made an Animatable* before it becomes void*, because a cast back from void*
  // gives the right address only for the same type it was made from.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(make_(loading)); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return name_; }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  SClass_ID sc_;
  Class_ID id_;
  Make make_;
};

// The controllers take no notice of the loading flag and are built the same either way; the two
// objects pass it on, since it decides whether they make a parameter block. These pointers stand
// above the descriptors because those copy them when built.
Make MakeParent = [](BOOL) -> Animatable* { return new CATParentControl(); };
Make MakeBone = [](BOOL) -> Animatable* { return new CATBoneControl(); };
Make MakeRigNodeControl = [](BOOL) -> Animatable* { return new CATRigNodeControl(); };
Make MakeBoneObject = [](BOOL loading) -> Animatable* { return new CATBoneObject(false, loading); };
Make MakeHubObject = [](BOOL loading) -> Animatable* { return new CATBoneObject(true, loading); };

RigClassDesc parentDesc(L"CATParent", CTRL_MATRIX3_CLASS_ID, CAT_PARENT_CONTROL_CLASS_ID, MakeParent);
RigClassDesc boneDesc(L"CATBone", CTRL_MATRIX3_CLASS_ID, CAT_BONE_CONTROL_CLASS_ID, MakeBone);
RigClassDesc rigNodeDesc(L"CATRigNode", CTRL_MATRIX3_CLASS_ID, CAT_RIG_NODE_CONTROL_CLASS_ID, MakeRigNodeControl);
RigClassDesc boneObjectDesc(L"CATBoneData", GEOMOBJECT_CLASS_ID, CAT_BONE_OBJECT_CLASS_ID, MakeBoneObject);
RigClassDesc hubObjectDesc(L"CATHub", GEOMOBJECT_CLASS_ID, CAT_HUB_OBJECT_CLASS_ID, MakeHubObject);

// The parameter naming the node's controller is the rig's own business, so
// it is read-only: parameter records leave it alone.
ParamBlockDesc2 boneParams(0, L"CATBoneParams", 0, &boneObjectDesc, P_AUTO_CONSTRUCT, 0,
                           {ParamDef(CATBoneObject::kController, L"controller", TYPE_REFTARG, P_READ_ONLY)});
// The hub's block has the same parameter id as the bone's, so CreateCATBone can set the controller
// without asking which kind of object it made.
ParamBlockDesc2 hubParams(0, L"CATHubParams", 0, &hubObjectDesc, P_AUTO_CONSTRUCT, 0,
                          {ParamDef(CATBoneObject::kController, L"controller", TYPE_REFTARG, P_READ_ONLY)});

// Scripts and the plug-in call the same functions; scripts pass the modes
// as plain integers.
FPInterfaceDesc& ParentDesc() {
  // Both statics are set up on the first call, and the table is filled just once however often the
  // function is called. Building it on demand also frees callers from the order in which statics
  // are built.
  static FPInterfaceDesc desc(CAT_PARENT_INTERFACE, L"CATParent", 0, &parentDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATAddRigNode, L"AddRigNode", TYPE_INODE))
        .AppendFunction(FPFunctionDef::Make(kCATGetMode, L"GetCATMode", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetMode, L"SetCATMode", TYPE_VOID,
                                            {FPParamDef::Positional(L"mode", TYPE_INT)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetUnits, L"GetCATUnits", TYPE_FLOAT))
        .AppendFunction(FPFunctionDef::Make(kCATSetUnits, L"SetCATUnits", TYPE_VOID,
                                            {FPParamDef::Positional(L"units", TYPE_FLOAT)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetColourMode, L"GetColourMode", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetColourMode, L"SetColourMode", TYPE_VOID,
                                            {FPParamDef::Positional(L"mode", TYPE_INT)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetLengthAxis, L"GetLengthAxis", TYPE_TSTR_BV))
        .AppendFunction(FPFunctionDef::Make(kCATSetLengthAxis, L"SetLengthAxis", TYPE_VOID,
                                            {FPParamDef::Positional(L"axis", TYPE_TSTR)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetRigNodes, L"GetRigNodes", TYPE_INODE_TAB_BV))
        .AppendFunction(FPFunctionDef::Make(kCATGetRigNode, L"GetRigNode", TYPE_INODE));
    return true;
  }();
  (void)filled;
  return desc;
}

// The track display is offered here although it lives in the settings, so CATLayerRootInterface
// handles it in a second switch of its own.
FPInterfaceDesc& LayerRootDesc() {
  static FPInterfaceDesc desc(CAT_LAYER_ROOT_INTERFACE, L"CATLayerRoot", 0, &parentDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATAppendLayer, L"AppendLayer", TYPE_VOID,
                                            {FPParamDef::Positional(L"name", TYPE_TSTR),
                                             FPParamDef::Positional(L"method", TYPE_NAME)}))
        .AppendFunction(FPFunctionDef::Make(kCATRemoveLayer, L"RemoveLayer", TYPE_VOID,
                                            {FPParamDef::Positional(L"index", TYPE_INDEX)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetActiveLayer, L"GetActiveLayer", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetActiveLayer, L"SetActiveLayer", TYPE_VOID,
                                            {FPParamDef::Positional(L"index", TYPE_INDEX)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetSoloLayer, L"GetSoloLayer", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetSoloLayer, L"SetSoloLayer", TYPE_VOID,
                                            {FPParamDef::Positional(L"index", TYPE_INDEX)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetLayer, L"GetLayer", TYPE_REFTARG,
                                            {FPParamDef::Positional(L"index", TYPE_INDEX)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetLayerCount, L"GetLayerCount", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATGetTrackDisplay, L"GetTrackDisplay", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetTrackDisplay, L"SetTrackDisplay", TYPE_VOID,
                                            {FPParamDef::Positional(L"display", TYPE_INT)}));
    return true;
  }();
  (void)filled;
  return desc;
}

FPInterfaceDesc& ControlDesc() {
  static FPInterfaceDesc desc(CAT_CONTROL_INTERFACE, L"CATControl", 0, &boneDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATGetParentNode, L"GetCATParentNode", TYPE_INODE))
        .AppendFunction(FPFunctionDef::Make(kCATGetName, L"GetBoneName", TYPE_TSTR_BV));
    return true;
  }();
  (void)filled;
  return desc;
}

FPInterfaceDesc& MatrixDesc() {
  static FPInterfaceDesc desc(CAT_MATRIX_INTERFACE, L"CATMatrix", 0, &boneDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATGetMatrix, L"GetMatrix", TYPE_MATRIX3_BV))
        .AppendFunction(FPFunctionDef::Make(kCATSetMatrix, L"SetMatrix", TYPE_VOID,
                                            {FPParamDef::Positional(L"matrix", TYPE_MATRIX3_BV)}));
    return true;
  }();
  (void)filled;
  return desc;
}

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  bool ok = true;
  for (ClassDesc* cd : std::initializer_list<ClassDesc*>{&parentDesc, &boneDesc, &rigNodeDesc, &boneObjectDesc,
                                                         &hubObjectDesc})
    ok = GetClassDirectory().AddClass(cd, whyNot) && ok;
  // The descriptors bind to their classes when first asked for.
  ParentDesc();
  LayerRootDesc();
  ControlDesc();
  MatrixDesc();
  return ok;
}();

// Puts a parent controller's settings or layer stack back on undo and
// forward on redo, telling what changed as the edit did. Names the
// controller by handle.
template <typename State, void (CATParentControl::*Put)(const State&)>
class CATStateRestore : public RestoreObj {
public:
  // Both states are kept whole, so undo and redo need not know which field was edited. what must
  // point at lasting text, as only the pointer is kept.
  CATStateRestore(CATParentControl* ctrl, State before, State after, const wchar_t* what)
      : ctrl_(Animatable::GetHandleByAnim(ctrl)), before_(std::move(before)), after_(std::move(after)),
        what_(what) {}
  void Restore(int) override { PutBack(before_); }
  void Redo() override { PutBack(after_); }
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(what_); }

private:
  // A handle that no longer leads to a parent controller makes this do nothing. Put must be a
  // method that makes no record, or undoing would itself add to the undo list.
  void PutBack(const State& s) {
    if (auto* ctrl = dynamic_cast<CATParentControl*>(Animatable::GetAnimByHandle(ctrl_))) (ctrl->*Put)(s);
  }
  AnimHandle ctrl_;
  State before_;
  State after_;
  const wchar_t* what_;
};
using CATSettingsRestore = CATStateRestore<CATSettings, &CATParentControl::PutSettings>;
using CATLayersRestore = CATStateRestore<CATLayerStack, &CATParentControl::PutLayers>;

// p is used without a test, so this is called just for functions that are declared with a
// parameter.
const FPValue& Arg(FPParams* p, int i) { return p->params.at(i); }

// A chunk is closed before its result is tested, so begin and end stay paired even when a write
// fails.
IOResult WriteLayer(ISave* isave, const CATLayerData& layer) {
  isave->BeginChunk(kLayerNameChunk);
  IOResult res = isave->WriteWString(layer.name.c_str());
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kLayerMethodChunk);
  res = isave->WriteWString(layer.method.c_str());
  isave->EndChunk();
  if (res != IO_OK) return res;
  ULONG nb = 0;
  // ReadLayer takes these numbers by position, so the order and count here and there must change
  // together.
  const int values[5] = {layer.enabled, layer.transformNodeOn, layer.removeDisp, layer.motion, layer.stepMasks};
  const float colour[3] = {layer.colour.r, layer.colour.g, layer.colour.b};
  isave->BeginChunk(kLayerValuesChunk);
  res = isave->Write(values, sizeof(values), &nb);
  if (res == IO_OK) res = isave->Write(colour, sizeof(colour), &nb);
  isave->EndChunk();
  return res;
}

IOResult ReadLayer(ILoad* iload, CATLayerData& layer) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    wchar_t* text = nullptr;
    switch (iload->CurChunkID()) {
    case kLayerNameChunk:
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK && text) layer.name = text;
      break;
    case kLayerMethodChunk:
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK && text) layer.method = text;
      break;
    case kLayerValuesChunk: {
      int values[5] = {};
      float colour[3] = {};
      res = iload->Read(values, sizeof(values), &nb);
      if (res == IO_OK) res = iload->Read(colour, sizeof(colour), &nb);
      if (res != IO_OK) break;
      layer.enabled = values[0];
      layer.transformNodeOn = values[1];
      layer.removeDisp = values[2];
      layer.motion = values[3];
      layer.stepMasks = values[4];
      layer.colour = Color(colour[0], colour[1], colour[2]);
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// A null string becomes empty, as a wstring cannot be built from null.
std::wstring StringArg(const FPValue& v) { return v.s ? std::wstring(v.s) : std::wstring(); }

} // namespace

// ---------------------------------------------------------------------------
// The parent controller.

CATParentControl::CATParentControl() : parentInterface_(*this), layerRootInterface_(*this) {}

void CATParentControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATParent"); }

BaseInterface* CATParentControl::GetInterface(Interface_ID id) {
  if (id == CAT_PARENT_INTERFACE) return &parentInterface_;
  if (id == CAT_LAYER_ROOT_INTERFACE) return &layerRootInterface_;
  return MatrixControl::GetInterface(id);
}

// The record is made first, while settings_ still holds the old values. Outside a hold the change
// is made without one.
void CATParentControl::SetSettings(const CATSettings& next) {
  if (theHold.Holding()) theHold.Put(new CATSettingsRestore(this, settings_, next, L"CAT settings"));
  PutSettings(next);
}

// Stores the settings and tells just the parts that changed: a new colour mode alone reaches the
// nodes as a wire colour change and sends no REFMSG_CHANGE. settings_ is set before the messages
// go out, so a dependent that asks back sees the new values. Undo comes through here too, so
// nothing may be recorded.
void CATParentControl::PutSettings(const CATSettings& next) {
  const CATSettings before = settings_;
  settings_ = next;
  if (before.units != next.units || before.lengthAxis != next.lengthAxis)
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  // Told from the rig node, not from this controller; without a rig node no message goes out.
  if (before.trackDisplay != next.trackDisplay)
    if (INode* rigNode = GetRigNode()) rigNode->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  if (before.colourMode != next.colourMode || before.mode != next.mode) {
    // The list is gathered before the messages, so sending them does not walk Dependents() at the
    // same time.
    Tab<INode*> nodes = GetRigNodes();
    for (int i = 0; i < nodes.Count(); ++i) nodes[i]->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_WIRECOLOR_CHANGED);
  }
}

MSTR CATParentControl::SubAnimName(int i, bool) { return i == 2 ? MSTR(L"Layers") : MSTR(); }

void CATParentControl::SetLayers(const CATLayerStack& next) {
  if (theHold.Holding()) theHold.Put(new CATLayersRestore(this, layers_, next, L"CAT layers"));
  PutLayers(next);
}

// An equal stack is dropped without a message. Otherwise the one message covers changes of layers
// and of the active and solo indices alike.
void CATParentControl::PutLayers(const CATLayerStack& next) {
  if (next == layers_) return;
  layers_ = next;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// A CATMotion layer needs a tree, which takes the first empty slot: with slots tree, empty, tree
// it is slot 1, and with two full ones a new slot 2 is added. The tree is put in before the stack
// changes, so dependents told of the new layer can already reach it, and undo, which runs
// backwards, takes the layer away first.
void CATParentControl::AppendLayer(const std::wstring& name, const std::wstring& method) {
  CATLayerStack next = layers_;
  CATLayerData layer;
  layer.name = name;
  layer.method = method;
  if (method == L"CATMotion") {
    std::size_t slot = 0;
    while (slot < motions_.size() && motions_[slot]) ++slot;
    if (slot == motions_.size()) motions_.push_back(nullptr);
    ReplaceReference(MatrixControl::NumRefs() + static_cast<int>(slot), CATMotionRoot::Make(*this));
    layer.motion = static_cast<int>(slot);
  }
  next.layers.push_back(std::move(layer));
  SetLayers(next);
}

// index must be valid; at() throws otherwise, before anything has changed. The slot number is read
// before the layer is erased. The emptied slot stays in motions_, as removing it would shift the
// numbers other layers hold.
void CATParentControl::RemoveLayer(int index) {
  CATLayerStack next = layers_;
  const int slot = next.layers.at(static_cast<std::size_t>(index)).motion;
  next.layers.erase(next.layers.begin() + index);
  SetLayers(next);
  // Emptied after the stack changed, so that undo puts the tree back before
  // the layer that shows it.
  if (GetMotion(slot)) ReplaceReference(MatrixControl::NumRefs() + slot, nullptr);
}

// Answers null for a slot out of range as well as for an empty one, so RemoveLayer needs no
// separate test for a layer without a tree.
CATMotionRoot* CATParentControl::GetMotion(int slot) {
  return slot >= 0 && slot < static_cast<int>(motions_.size())
             ? dynamic_cast<CATMotionRoot*>(motions_[static_cast<std::size_t>(slot)])
             : nullptr;
}

// The base class's references come first and the slots follow: slot 0 is reference
// MatrixControl::NumRefs(), slot 1 the next.
RefTargetHandle CATParentControl::GetReference(int i) {
  const int slot = i - MatrixControl::NumRefs();
  if (slot < 0) return MatrixControl::GetReference(i);
  return slot < static_cast<int>(motions_.size()) ? motions_[static_cast<std::size_t>(slot)] : nullptr;
}

void CATParentControl::SetReference(int i, RefTargetHandle rtarg) {
  const int slot = i - MatrixControl::NumRefs();
  if (slot < 0) MatrixControl::SetReference(i, rtarg);
  else if (slot < static_cast<int>(motions_.size())) motions_[static_cast<std::size_t>(slot)] = rtarg;
}

// No node pointer is stored, so none can go stale. A node may depend on this controller in other
// ways, hence the test that it is the node's transform controller; the first match wins.
INode* CATParentControl::GetParentNode() {
  for (ReferenceMaker* maker : Dependents()) {
    auto* node = dynamic_cast<INode*>(maker);
    if (node && node->GetTMController() == this) return node;
  }
  return nullptr;
}

// Puts the parent's node first, then the members' nodes in the order of Dependents(). Members that
// name another rig or drive no node are left out. CATMotionRoot::Make builds its hub branches in
// this order.
Tab<INode*> CATParentControl::GetRigNodes() {
  Tab<INode*> nodes;
  if (INode* parent = GetParentNode()) nodes.Append(parent);
  for (ReferenceMaker* maker : Dependents()) {
    auto* member = dynamic_cast<CATRigMemberControl*>(maker);
    if (!member || member->GetRig() != this) continue;
    if (INode* node = member->GetOwnNode()) nodes.Append(node);
  }
  return nodes;
}

ReferenceTarget* CATParentControl::GetRootHub() {
  for (ReferenceMaker* maker : Dependents()) {
    auto* hub = dynamic_cast<CATHubControl*>(maker);
    if (hub && hub->GetRig() == this && hub->GetOwnNode()) return hub;
  }
  return nullptr;
}

INode* CATParentControl::GetRigNode() {
  for (ReferenceMaker* maker : Dependents()) {
    auto* member = dynamic_cast<CATRigNodeControl*>(maker);
    if (!member || member->GetRig() != this) continue;
    if (INode* node = member->GetOwnNode()) return node;
  }
  return nullptr;
}

// Calling it again answers the node already there, so a rig gets one at most this way.
INode* CATParentControl::AddRigNode() {
  if (INode* existing = GetRigNode()) return existing;
  INode* parent = GetParentNode();
  Interface* ip = GetCOREInterface();
  INode* node = ip->CreateObjectNode(new DummyObject());
  // The new controller refers to this rig and the node to the controller, which are the two links
  // GetRigNode follows to find it next time.
  node->SetTMController(new CATRigNodeControl(this));
  // A parent called Base gives BaseRigNode, which MakeNameUnique may then alter.
  MSTR name(parent ? (std::wstring(parent->GetName()) + L"RigNode").c_str() : L"RigNode");
  ip->MakeNameUnique(name);
  node->SetName(name.data());
  if (parent) parent->AttachChild(node, 0);
  return node;
}

// Settings and layers are assigned directly, as the Set methods would record undo. Empty slots are
// copied as empty, so a layer's slot number leads to the matching tree in the copy.
ReferenceTarget* CATParentControl::Clone(RemapDir& remap) {
  auto* copy = new CATParentControl();
  copy->Copy(this);
  copy->settings_ = settings_;
  copy->layers_ = layers_;
  copy->motions_.assign(motions_.size(), nullptr);
  for (std::size_t i = 0; i < motions_.size(); ++i)
    if (motions_[i]) copy->ReplaceReference(MatrixControl::NumRefs() + static_cast<int>(i), remap.CloneRef(motions_[i]));
  BaseClone(this, copy, remap);
  return copy;
}

// The matrix is written by the base class, the rest here. Layers go out one chunk each, in stack
// order, which lets Load rebuild the stack by appending and keeps the two saved indices
// meaningful.
IOResult CATParentControl::Save(ISave* isave) {
  IOResult res = MatrixControl::Save(isave);
  if (res != IO_OK) return res;
  ULONG nb = 0;
  const int values[3] = {settings_.mode, settings_.colourMode, settings_.trackDisplay};
  isave->BeginChunk(kSettingsChunk);
  res = isave->Write(values, sizeof(values), &nb);
  if (res == IO_OK) res = isave->Write(&settings_.units, sizeof(float), &nb);
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kLengthAxisChunk);
  res = isave->WriteWString(settings_.lengthAxis.c_str());
  isave->EndChunk();
  if (res != IO_OK) return res;
  res = WriteSlotCount(isave, kMotionSlotsChunk, static_cast<int>(motions_.size()));
  if (res != IO_OK) return res;
  const int indices[2] = {layers_.activeLayer, layers_.soloLayer};
  isave->BeginChunk(kLayerIndicesChunk);
  res = isave->Write(indices, sizeof(indices), &nb);
  isave->EndChunk();
  for (std::size_t i = 0; i < layers_.layers.size() && res == IO_OK; ++i) {
    isave->BeginChunk(kLayerChunk);
    res = WriteLayer(isave, layers_.layers[i]);
    isave->EndChunk();
  }
  return res;
}

// Expects a fresh controller, since layers are appended to what is there. Unknown chunks are
// skipped, and IO_END is the normal way out of the loop.
IOResult CATParentControl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    // The base class's chunk is read here, as this loop takes in the chunks of both classes and
    // does not call the base's Load.
    case kMatrixChunk: {
      Matrix3 local;
      res = iload->Read(&local, sizeof(Matrix3), &nb);
      if (res == IO_OK) SetValue(0, &local, 1, CTRL_ABSOLUTE);
      break;
    }
    case kSettingsChunk: {
      int values[3] = {};
      res = iload->Read(values, sizeof(values), &nb);
      if (res == IO_OK) res = iload->Read(&settings_.units, sizeof(float), &nb);
      settings_.mode = values[0];
      settings_.colourMode = values[1];
      settings_.trackDisplay = values[2];
      break;
    }
    case kLengthAxisChunk: {
      wchar_t* axis = nullptr;
      res = iload->ReadWStringChunk(&axis);
      if (res == IO_OK && axis) settings_.lengthAxis = axis;
      break;
    }
    case kMotionSlotsChunk: {
      int slots = 0;
      res = ReadSlotCount(iload, slots);
      // Makes the slots empty and ready for SetReference, which would drop trees set before there
      // is room.
      if (res == IO_OK) motions_.assign(static_cast<std::size_t>(slots), nullptr);
      break;
    }
    case kLayerIndicesChunk: {
      int indices[2] = {};
      res = iload->Read(indices, sizeof(indices), &nb);
      layers_.activeLayer = indices[0];
      layers_.soloLayer = indices[1];
      break;
    }
    case kLayerChunk: {
      CATLayerData layer;
      res = ReadLayer(iload, layer);
      if (res == IO_OK) layers_.layers.push_back(std::move(layer));
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

FPInterfaceDesc* CATParentInterface::GetDesc() { return &ParentDesc(); }

// next is a copy of the settings. Getters answer from it and return; setters change one field and
// break to the shared SetSettings at the end, so a script edit is recorded and told just like an
// edit from code. An unknown function returns before that point.
FPStatus CATParentInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  CATSettings next = owner_.Settings();
  switch (fid) {
  case kCATAddRigNode: result.LoadNode(owner_.AddRigNode()); return FPS_OK;
  case kCATGetMode: result.LoadInt(next.mode); return FPS_OK;
  case kCATSetMode: next.mode = Arg(p, 0).i; break;
  case kCATGetUnits: result.LoadFloat(next.units); return FPS_OK;
  case kCATSetUnits: next.units = Arg(p, 0).f; break;
  case kCATGetColourMode: result.LoadInt(next.colourMode); return FPS_OK;
  case kCATSetColourMode: next.colourMode = Arg(p, 0).i; break;
  case kCATGetLengthAxis: result.LoadString(next.lengthAxis.c_str(), TYPE_TSTR_BV); return FPS_OK;
  case kCATSetLengthAxis: next.lengthAxis = StringArg(Arg(p, 0)); break;
  case kCATGetRootHub: result.LoadRefTarg(owner_.GetRootHub()); return FPS_OK;
  case kCATGetRigNodes: {
    const Tab<INode*> nodes = owner_.GetRigNodes();
    result.LoadNodeTabByValue(&nodes);
    return FPS_OK;
  }
  case kCATGetRigNode: result.LoadNode(owner_.GetRigNode()); return FPS_OK;
  default: return FPS_NO_SUCH_FUNCTION;
  }
  owner_.SetSettings(next);
  return FPS_OK;
}

FPInterfaceDesc* CATLayerRootInterface::GetDesc() { return &LayerRootDesc(); }

// Works like the settings' dispatch, on a copy of the stack, which an index setter hands back
// whole. Functions the first switch does not know fall to the second, which serves the track
// display.
FPStatus CATLayerRootInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  CATLayerStack stack = owner_.Layers();
  const int count = static_cast<int>(stack.layers.size());
  switch (fid) {
  case kCATAppendLayer: {
    const std::wstring method = CATLayerMethodFromName(Arg(p, 1).s ? Arg(p, 1).s : L"");
    // A method name that maps to nothing is refused before a layer is made.
    if (method.empty()) return FPS_FAIL;
    owner_.AppendLayer(Arg(p, 0).s ? Arg(p, 0).s : L"", method);
    return FPS_OK;
  }
  case kCATRemoveLayer: {
    const int index = Arg(p, 0).i;
    // Indices count from 0: with three layers 0 to 2 are taken and 3 fails. RemoveLayer relies on
    // this test.
    if (index < 0 || index >= count) return FPS_FAIL;
    owner_.RemoveLayer(index);
    return FPS_OK;
  }
  case kCATGetActiveLayer: result.LoadInt(stack.activeLayer); return FPS_OK;
  case kCATSetActiveLayer: stack.activeLayer = Arg(p, 0).i; owner_.SetLayers(stack); return FPS_OK;
  case kCATGetSoloLayer: result.LoadInt(stack.soloLayer); return FPS_OK;
  case kCATSetSoloLayer: stack.soloLayer = Arg(p, 0).i; owner_.SetLayers(stack); return FPS_OK;
  case kCATGetLayerCount: result.LoadInt(count); return FPS_OK;
  case kCATGetLayer: {
    auto* list = dynamic_cast<CATLayerList*>(owner_.SubAnim(2));
    const int index = Arg(p, 0).i;
    // An index out of range answers a null target with FPS_OK, where removing a layer fails.
    result.LoadRefTarg(list && index >= 0 && index < count ? list->Layer(index) : nullptr);
    return FPS_OK;
  }
  default: break;
  }
  CATSettings next = owner_.Settings();
  switch (fid) {
  case kCATGetTrackDisplay: result.LoadInt(next.trackDisplay); return FPS_OK;
  case kCATSetTrackDisplay:
    next.trackDisplay = Arg(p, 0).i;
    owner_.SetSettings(next);
    return FPS_OK;
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

// ---------------------------------------------------------------------------
// Rig members.

CATRigMemberControl::CATRigMemberControl(CATParentControl* rig, const Matrix3& local) : MatrixControl(local) {
  // This reference is what makes the member one of the rig's dependents, and so visible to its
  // searches. A controller made by its class descriptor has no rig until reference 0 is set.
  if (rig) ReplaceReference(0, rig);
}

// Searches the same way as the parent's GetParentNode. It answers null while the controller is on
// no node, which is how the rig's searches leave it out.
INode* CATRigMemberControl::GetOwnNode() {
  for (ReferenceMaker* maker : Dependents()) {
    auto* node = dynamic_cast<INode*>(maker);
    if (node && node->GetTMController() == this) return node;
  }
  return nullptr;
}

// A bone copied after its rig, in the same remap, joins the copied rig; a bone copied alone stays
// with the rig it had. The rig's copy must already be mapped when this runs to be found.
CATParentControl* CATRigMemberControl::RigForCopy(RemapDir& remap) {
  auto* copy = dynamic_cast<CATParentControl*>(remap.FindMapping(rig_));
  return copy ? copy : GetRig();
}

CATBoneControl::CATBoneControl(CATParentControl* rig, const Matrix3& local)
    : CATRigMemberControl(rig, local), control_(*this), matrix_(*this) {}

void CATBoneControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATBone"); }

BaseInterface* CATBoneControl::GetInterface(Interface_ID id) {
  if (id == CAT_CONTROL_INTERFACE) return &control_;
  if (id == CAT_MATRIX_INTERFACE) return &matrix_;
  return MatrixControl::GetInterface(id);
}

// The constructor sets the rig and the local matrix. The copy has no node of its own until one
// takes it as its controller.
ReferenceTarget* CATBoneControl::Clone(RemapDir& remap) {
  auto* copy = new CATBoneControl(RigForCopy(remap), GetLocalTM());
  BaseClone(this, copy, remap);
  return copy;
}

void CATRigNodeControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATRigNode"); }

ReferenceTarget* CATRigNodeControl::Clone(RemapDir& remap) {
  auto* copy = new CATRigNodeControl(RigForCopy(remap), GetLocalTM());
  BaseClone(this, copy, remap);
  return copy;
}

FPInterfaceDesc* CATControlInterface::GetDesc() { return &ControlDesc(); }

// Neither function takes a parameter, so that argument is unnamed. A bone without a rig answers a
// null node, and one without a node an empty name.
FPStatus CATControlInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  switch (fid) {
  case kCATGetParentNode: {
    CATParentControl* rig = owner_.GetRig();
    result.LoadNode(rig ? rig->GetParentNode() : nullptr);
    return FPS_OK;
  }
  case kCATGetName: {
    INode* node = owner_.GetOwnNode();
    result.LoadString(node ? node->GetName() : L"", TYPE_TSTR_BV);
    return FPS_OK;
  }
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

FPInterfaceDesc* CATMatrixInterface::GetDesc() { return &MatrixDesc(); }

FPStatus CATMatrixInterface::_dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
  switch (fid) {
  case kCATGetMatrix: result.LoadMatrix3(owner_.GetLocalTM()); return FPS_OK;
  case kCATSetMatrix: {
    const FPValue& arg = Arg(p, 0);
    // A wrong type or a null matrix is refused and the controller left alone. The matrix is then
    // copied, because arg is const and SetValue is handed a plain pointer.
    if (arg.type != TYPE_MATRIX3_BV || !arg.m) return FPS_FAIL;
    Matrix3 value = *arg.m;
    owner_.SetValue(t, &value, 1, CTRL_ABSOLUTE);
    return FPS_OK;
  }
  default: return FPS_NO_SUCH_FUNCTION;
  }
}

// ---------------------------------------------------------------------------
// Bone and hub objects, and making rigs.

CATBoneObject::CATBoneObject(bool hub, BOOL loading) : hub_(hub) {
  // hub picks the block's descriptor. No block is made when loading, nor for a clone, whose block
  // CloneBlockInto supplies.
  if (!loading) (hub ? hubObjectDesc : boneObjectDesc).MakeAutoParamBlocks(this);
}

void CATBoneObject::GetClassName(MSTR& s, bool) { s = hub_ ? MSTR::Literal(L"CATHub") : MSTR::Literal(L"CATBoneData"); }

ReferenceTarget* CATBoneObject::Clone(RemapDir& remap) {
  auto* copy = new CATBoneObject(hub_, TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}

// The object is made with its block, which the controller parameter is then written into. Without
// a parent the node goes under the rig's node; with neither it stays where CreateObjectNode put
// it. The name is used as given, not made unique.
INode* CreateCATBone(CATParentControl* rig, const MCHAR* name, bool hub, INode* parent) {
  Interface* ip = GetCOREInterface();
  auto* object = new CATBoneObject(hub, FALSE);
  INode* node = ip->CreateObjectNode(object);
  CATBoneControl* ctrl = hub ? new CATHubControl(rig, FALSE) : new CATBoneControl(rig);
  node->SetTMController(ctrl);
  object->GetParamBlock(0)->SetValue(CATBoneObject::kController, 0, static_cast<ReferenceTarget*>(ctrl));
  node->SetName(name);
  if (!parent && rig) parent = rig->GetParentNode();
  if (parent) parent->AttachChild(node, 0);
  return node;
}

// Makes just the parent's node; bones and the rig node come from CreateCATBone and AddRigNode.
INode* CreateCATRig(const MCHAR* name) {
  INode* node = GetCOREInterface()->CreateObjectNode(new DummyObject());
  node->SetTMController(new CATParentControl());
  node->SetName(name);
  return node;
}

/*
 * Gives scripts and the animation tree access to a rig's layer stack through views that hold no
 * layer values themselves. A view knows its rig and an index; reads look the layer up in the rig
 * on each call. A change copies the layer's values, alters the copy and passes it to Edit, which
 * hands a whole new stack back to the rig. Script calls arrive at the two _dispatch_fn methods by
 * function id, and those ids must agree with the descriptors built here.
 */
#include "CATLayers.h"

#include "CATMotion.h"
#include "CATRig.h"
#include "ClassDirectory.h"
#include "script/FPParams.h"

namespace {

// Views are made by their rig, never from a file: Create makes nothing.
class CATLayerViewDesc : public ClassDesc2 {
public:
  CATLayerViewDesc(const MCHAR* name, Class_ID id) : name_(name), id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return name_; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  // Only the pointer is kept, so the name has to outlive the descriptor; the two below use string
  // literals.
  const MCHAR* name_;
  Class_ID id_;
};

// These must stay above kRegistered: objects in one source file are initialised in order of
// definition, and registration takes their addresses.
CATLayerViewDesc listDesc(L"CATLayerList", CAT_LAYER_LIST_CLASS_ID);
CATLayerViewDesc layerDesc(L"CATLayer", CAT_LAYER_CLASS_ID);

// GetDesc calls this again and again, so the static flag makes sure the functions are appended
// just once. Each id listed needs a case in CATLayerControlInterface::_dispatch_fn.
FPInterfaceDesc& LayerControlDesc() {
  static FPInterfaceDesc desc(CAT_CONTROL_INTERFACE, L"CATLayerControl", 0, &layerDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATGetLayerName, L"GetLayerName", TYPE_TSTR_BV))
        .AppendFunction(FPFunctionDef::Make(kCATSetLayerName, L"SetLayerName", TYPE_VOID,
                                            {FPParamDef::Positional(L"name", TYPE_TSTR)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetLayerColour, L"GetLayerColour", TYPE_COLOR_BV))
        .AppendFunction(FPFunctionDef::Make(kCATSetLayerColour, L"SetLayerColour", TYPE_VOID,
                                            {FPParamDef::Positional(L"colour", TYPE_COLOR_BV)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetLayerMethod, L"GetLayerMethod", TYPE_TSTR_BV))
        .AppendFunction(FPFunctionDef::Make(kCATGetLayerEnabled, L"GetLayerEnabled", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetLayerEnabled, L"SetLayerEnabled", TYPE_VOID,
                                            {FPParamDef::Positional(L"on", TYPE_BOOL)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetTransformNodeOn, L"GetTransformNodeOn", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetTransformNodeOn, L"SetTransformNodeOn", TYPE_VOID,
                                            {FPParamDef::Positional(L"on", TYPE_BOOL)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetRemoveDisp, L"GetRemoveDisp", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetRemoveDisp, L"SetRemoveDisp", TYPE_VOID,
                                            {FPParamDef::Positional(L"on", TYPE_BOOL)}));
    return true;
  }();
  (void)filled;
  return desc;
}

// Filled once in the same way as LayerControlDesc; its ids are handled in
// CATMotionInterface::_dispatch_fn.
FPInterfaceDesc& MotionDesc() {
  static FPInterfaceDesc desc(CAT_MOTION_INTERFACE, L"CATMotion", 0, &layerDesc, FP_MIXIN);
  static const bool filled = [] {
    desc.AppendFunction(FPFunctionDef::Make(kCATLoadPreset, L"LoadPreset", TYPE_BOOL,
                                            {FPParamDef::Positional(L"file", TYPE_TSTR),
                                             FPParamDef::Positional(L"prompt", TYPE_BOOL)}))
        .AppendFunction(FPFunctionDef::Make(kCATAddSubLayer, L"AddSubLayer", TYPE_VOID))
        .AppendFunction(FPFunctionDef::Make(kCATGetStepMasks, L"GetStepMasks", TYPE_INT))
        .AppendFunction(FPFunctionDef::Make(kCATSetStepMasks, L"SetStepMasks", TYPE_VOID,
                                            {FPParamDef::Positional(L"on", TYPE_BOOL)}))
        .AppendFunction(FPFunctionDef::Make(kCATGetMotion, L"GetMotion", TYPE_REFTARG))
        .AppendFunction(FPFunctionDef::Make(kCATGetBranch, L"GetBranch", TYPE_REFTARG,
                                            {FPParamDef::Positional(L"path", TYPE_TSTR)}));
    return true;
  }();
  (void)filled;
  return desc;
}

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  bool ok = GetClassDirectory().AddClass(&listDesc, whyNot);
  // AddClass stands before && ok so that the second class is added even when the first one fails.
  ok = GetClassDirectory().AddClass(&layerDesc, whyNot) && ok;
  // Builds both interface descriptors at start-up rather than at the first GetDesc call.
  LayerControlDesc();
  MotionDesc();
  return ok;
}();

// Dereferences p, so it is meant only for functions whose descriptor declares arguments.
const FPValue& Arg(FPParams* p, int i) { return p->params.at(i); }

} // namespace

// Matches exactly, including case. GetInterface compares a layer's method with "CATMotion", so
// that spelling must stay the same in both places.
std::wstring CATLayerMethodFromName(const std::wstring& name) {
  if (name == L"Absolute") return L"Absolute";
  if (name == L"RelativeLocal") return L"Relative Local";
  if (name == L"RelativeWorld") return L"Relative World";
  if (name == L"CATMotion") return L"CATMotion";
  return std::wstring();
}

// ---------------------------------------------------------------------------
// Layers.

CATRigLayer::CATRigLayer(CATParentControl& rig, int index) : rig_(rig), index_(index), control_(*this), motion_(*this) {}

void CATRigLayer::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATLayer"); }

// The method is checked on each call, so the motion interface comes and goes with the layer's
// current method. Other ids go to the base class.
BaseInterface* CATRigLayer::GetInterface(Interface_ID id) {
  if (id == CAT_CONTROL_INTERFACE) return &control_;
  if (id == CAT_MOTION_INTERFACE && Data().method == L"CATMotion") return &motion_;
  return ReferenceTarget::GetInterface(id);
}

// A view stands for a position, not for a certain layer: once layer 0 of three is removed, view 0
// shows the former layer 1 and view 2 gets the shared defaults, with an empty name and motion -1.
// Copy the result before an edit, as the dispatchers do.
const CATLayerData& CATRigLayer::Data() {
  static const CATLayerData none;
  const auto& layers = rig_.Layers().layers;
  return index_ < static_cast<int>(layers.size()) ? layers[static_cast<std::size_t>(index_)] : none;
}

CATMotionRoot* CATRigLayer::Motion() { return rig_.GetMotion(Data().motion); }

Animatable* CATRigLayer::SubAnim(int i) { return i == 4 ? Motion() : nullptr; }

MSTR CATRigLayer::SubAnimName(int i, bool) { return i == 4 && Motion() ? MSTR::Static(L"CATMotion") : MSTR(); }

// Changes one entry in a copy of the stack and passes the whole copy on, so the rig sees a single
// edit. If the view's index is past the end, the rig is left alone.
void CATRigLayer::Edit(const CATLayerData& next) {
  CATLayerStack stack = rig_.Layers();
  if (index_ >= static_cast<int>(stack.layers.size())) return;
  stack.layers[static_cast<std::size_t>(index_)] = next;
  rig_.SetLayers(stack);
}

FPInterfaceDesc* CATLayerControlInterface::GetDesc() { return &LayerControlDesc(); }

// Getters return from inside the switch, while setters change the copy and break out to the shared
// Edit below. An unknown id returns before that, so it causes no edit.
FPStatus CATLayerControlInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  CATLayerData next = owner_.Data();
  switch (fid) {
  case kCATGetLayerName: result.LoadString(next.name.c_str(), TYPE_TSTR_BV); return FPS_OK;
  // A null string becomes an empty name.
  case kCATSetLayerName: next.name = Arg(p, 0).s ? Arg(p, 0).s : L""; break;
  case kCATGetLayerColour: result.LoadColorByValue(next.colour); return FPS_OK;
  case kCATSetLayerColour:
    // Both type and pointer are checked before the colour is read through the pointer.
    if (Arg(p, 0).type != TYPE_COLOR_BV || !Arg(p, 0).clr) return FPS_FAIL;
    next.colour = *Arg(p, 0).clr;
    break;
  case kCATGetLayerMethod: result.LoadString(next.method.c_str(), TYPE_TSTR_BV); return FPS_OK;
  case kCATGetLayerEnabled: result.LoadInt(next.enabled); return FPS_OK;
  case kCATSetLayerEnabled: next.enabled = Arg(p, 0).i != 0; break;
  case kCATGetTransformNodeOn: result.LoadInt(next.transformNodeOn); return FPS_OK;
  case kCATSetTransformNodeOn: next.transformNodeOn = Arg(p, 0).i != 0; break;
  case kCATGetRemoveDisp: result.LoadInt(next.removeDisp); return FPS_OK;
  case kCATSetRemoveDisp: next.removeDisp = Arg(p, 0).i != 0; break;
  default: return FPS_NO_SUCH_FUNCTION;
  }
  owner_.Edit(next);
  return FPS_OK;
}

FPInterfaceDesc* CATMotionInterface::GetDesc() { return &MotionDesc(); }

namespace {

// "Pelvis/Limbs/Left/Swing" as its names.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
  std::vector<std::wstring> names;
  std::size_t start = 0;
  // Each round takes the text up to a slash and moves start past it; the line after the loop takes
  // the rest. For "Pelvis/Limbs" the slash is at 6, start becomes 7 and "Limbs" is left over. An
  // empty path gives one empty name.
  for (std::size_t slash; (slash = path.find(L'/', start)) != std::wstring::npos; start = slash + 1)
    names.push_back(path.substr(start, slash - start));
  names.push_back(path.substr(start));
  return names;
}

} // namespace

// The first switch serves functions that work on the motion tree, which may be null; the second
// serves the step masks, which are layer values and go through Edit. Without a tree, loading a
// preset answers false and the two lookups answer null, all with FPS_OK, while adding a sub-layer
// fails.
FPStatus CATMotionInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  CATMotionRoot* motion = owner_.Motion();
  switch (fid) {
  case kCATLoadPreset:
    // The second argument (whether to ask for a file) has no use headless.
    result.LoadBool(motion && Arg(p, 0).s && motion->LoadWeldedLeavesPreset(Arg(p, 0).s) ? TRUE : FALSE);
    return FPS_OK;
  case kCATAddSubLayer:
    if (!motion || !motion->SubLayers()) return FPS_FAIL;
    motion->SubLayers()->Add();
    return FPS_OK;
  case kCATGetMotion: result.LoadRefTarg(motion); return FPS_OK;
  case kCATGetBranch:
    result.LoadRefTarg(motion && Arg(p, 0).s ? motion->FindBranch(SplitPath(Arg(p, 0).s)) : nullptr);
    return FPS_OK;
  default: break;
  }
  CATLayerData next = owner_.Data();
  switch (fid) {
  case kCATGetStepMasks: result.LoadInt(next.stepMasks); return FPS_OK;
  case kCATSetStepMasks: next.stepMasks = Arg(p, 0).i != 0; break;
  default: return FPS_NO_SUCH_FUNCTION;
  }
  owner_.Edit(next);
  return FPS_OK;
}

// ---------------------------------------------------------------------------
// The layer list.

void CATLayerList::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATLayerList"); }

// The rig itself answers the layer-root interface, so calls through the list and through the rig
// reach the same object.
BaseInterface* CATLayerList::GetInterface(Interface_ID id) {
  if (id == CAT_LAYER_ROOT_INTERFACE) return rig_.GetInterface(id);
  return ReferenceTarget::GetInterface(id);
}

// Counts the rig's layers, not views_, which grows on demand and can be shorter or longer than the
// stack.
int CATLayerList::NumSubs() { return static_cast<int>(rig_.Layers().layers.size()); }

// The range check belongs here because Layer has no upper limit and would make views for layers
// that don't exist.
Animatable* CATLayerList::SubAnim(int i) { return i >= 0 && i < NumSubs() ? Layer(i) : nullptr; }

MSTR CATLayerList::SubAnimName(int i, bool) {
  return i >= 0 && i < NumSubs() ? MSTR(rig_.Layers().layers[static_cast<std::size_t>(i)].name.c_str()) : MSTR();
}

// Fills every gap up to i, so that a view's place in views_ equals its index: Layer(2) on an empty
// list makes views 0, 1 and 2. The views are held by unique_ptr, so pointers given out earlier
// stay valid when the vector grows.
CATRigLayer* CATLayerList::Layer(int i) {
  if (i < 0) return nullptr;
  while (static_cast<int>(views_.size()) <= i)
    views_.push_back(std::make_unique<CATRigLayer>(rig_, static_cast<int>(views_.size())));
  return views_[static_cast<std::size_t>(i)].get();
}

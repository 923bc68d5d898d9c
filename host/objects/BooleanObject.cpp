/*
 * Keeps the operands of both Boolean kinds and handles their registration, cloning and storage.
 * Names, off flags and solo form one State, while operand objects and offset controllers are
 * references in a slot list, two per operand. An edit copies the State, alters the copy and hands
 * it to Change, which records undo and calls Put; loading and cloning call Put directly, without
 * undo or messages. The slot count decides how many references the owner reports, so cloning
 * copies the State before it attaches references.
 */
#include "BooleanObject.h"

#include "anim/Control.h"
#include "anim/DefaultControllers.h"
#include "anim/StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "script/FPParams.h"
#include "script/FPValue.h"
#include "undo/Hold.h"

namespace {

template <class Made, SClass_ID kSuper>
class BooleanClassDesc : public ClassDesc2 {
public:
  // Only the pointer to the name is kept, so the text must outlive the descriptor; the string
  // literals below do.
  BooleanClassDesc(const MCHAR* name, Class_ID id) : name_(name), id_(id) {}
  int IsPublic() override { return 1; }
  // The cast to Animatable comes before the loss of type to void*, so the receiver must cast back
  // to Animatable* and to no other base.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new Made(loading)); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return name_; }
  const MCHAR* InternalName() override { return name_; }
  SClass_ID SuperClassID() override { return kSuper; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  Class_ID id_;
};

// The descriptors stand before the parameter block descriptors that take their addresses, and
// before the registration below, so they are constructed first.
BooleanClassDesc<GeomBoolean, GEOMOBJECT_CLASS_ID> geomBooleanDesc(L"Boolean", GEOM_BOOLEAN_CLASS_ID);
BooleanClassDesc<ShapeBoolean, SHAPE_CLASS_ID> shapeBooleanDesc(L"ShapeBoolean", SHAPE_BOOLEAN_CLASS_ID);

enum BooleanParams : ParamID { kOperation = 0 };
// 0 union, 1 intersection, 2 subtraction.
ParamBlockDesc2 geomBooleanParams(0, L"BooleanParameters", 0, &geomBooleanDesc, P_AUTO_CONSTRUCT, 0,
                                  {ParamDef(kOperation, L"operation", TYPE_INT, 0).Default(0).Range(0, 2)});
// Reference 1: reference 0 holds the shape's rendering parameters.
ParamBlockDesc2 shapeBooleanParams(0, L"ShapeBooleanParameters", 0, &shapeBooleanDesc, P_AUTO_CONSTRUCT, 1,
                                   {ParamDef(kOperation, L"operation", TYPE_INT, 0).Default(0).Range(0, 2)});

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&geomBooleanDesc, whyNot) && GetClassDirectory().AddClass(&shapeBooleanDesc, whyNot);
}();

// Decides whether an edit changes anything. Comparing the name counts first keeps the loop's index
// valid in both lists, and the names are compared by their text.
bool Same(const BooleanOperands::State& a, const BooleanOperands::State& b) {
  if (a.names.size() != b.names.size() || a.off != b.off || a.solo != b.solo) return false;
  for (std::size_t i = 0; i < a.names.size(); ++i)
    if (std::wstring(a.names[i].data()) != std::wstring(b.names[i].data())) return false;
  return true;
}

// Each Boolean kind has one descriptor, built at the first request and shared by its objects. The
// function ids matter only then, which works because all objects of a kind pass the same ids.
FPInterfaceDesc& DescOf(Interface_ID id, FunctionID isOffFn, FunctionID soloFn) {
  static FPInterfaceDesc* geom = nullptr;
  static FPInterfaceDesc* shape = nullptr;
  FPInterfaceDesc*& desc = id == GEOM_BOOLEAN_INTERFACE_ID ? geom : shape;
  if (!desc) {
    desc = new FPInterfaceDesc(id, id == GEOM_BOOLEAN_INTERFACE_ID ? L"BooleanOps" : L"ShapeBooleanOps", 0, nullptr,
                               FP_MIXIN);
    desc->AppendFunction(FPFunctionDef::Make(soloFn, L"getSoloOperand", TYPE_VOID,
                                             {FPParamDef::Positional(L"index", TYPE_INDEX_BR)}))
        .AppendFunction(FPFunctionDef::Make(isOffFn, L"getOperandOff", TYPE_VOID,
                                            {FPParamDef::Positional(L"operand", TYPE_INDEX),
                                             FPParamDef::Positional(L"off", TYPE_BOOL_BR)}));
  }
  return *desc;
}

} // namespace

// ---- operands

ReferenceTarget* BooleanOperands::Slot(int i) const {
  return i >= 0 && i < NumSlots() ? slots_[static_cast<std::size_t>(i)] : nullptr;
}

// Setting slot 3 while there are none makes four slots, the first three null. Negative indices are
// ignored.
void BooleanOperands::SetSlot(int i, ReferenceTarget* target) {
  if (i < 0) return;
  // A file's references may arrive before the operand count is read.
  if (i >= NumSlots()) slots_.resize(static_cast<std::size_t>(i) + 1, nullptr);
  slots_[static_cast<std::size_t>(i)] = target;
}

// Keeps the slot list at two per operand: three names give six slots, where slots 4 and 5 hold the
// third operand's object and offset. Slots that were already filled keep their references.
void BooleanOperands::Put(const State& state, bool notify) {
  state_ = state;
  // Slots past the operands are empty by now (their references were undone
  // before the count).
  slots_.resize(state_.names.size() * 2, nullptr);
  if (notify) owner_.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// An unchanged state returns early, leaving no undo record and sending no message. Otherwise the
// record holds both complete states, so undo and redo each restore names, flags and solo together
// and tell the dependents again.
void BooleanOperands::Change(const State& next) {
  if (Same(next, state_)) return;
  // The record must be made before Put, while state_ still holds the old values.
  if (theHold.Holding())
    theHold.Put(new StateRestore<ReferenceTarget, State>(
        &owner_, state_, next,
        [](ReferenceTarget& owner, const State& s) {
          if (BooleanOperands* ops = BooleanOperandsOf(&owner)) ops->Put(s, true);
        },
        L"BooleanOperandsRestore"));
  Put(next, true);
}

void BooleanOperands::SetName(int i, const MSTR& name) {
  if (i < 0 || i >= Count()) return;
  State next = state_;
  next.names[static_cast<std::size_t>(i)] = name;
  Change(next);
}

void BooleanOperands::SetOff(int i, BOOL off) {
  if (i < 0 || i >= Count()) return;
  State next = state_;
  // Any nonzero value is stored as TRUE, so that Same does not take two forms of "off" for a
  // change.
  next.off[static_cast<std::size_t>(i)] = off ? TRUE : FALSE;
  Change(next);
}

void BooleanOperands::SetSolo(int i) {
  State next = state_;
  // With three operands, 0 to 2 are kept and 3 becomes -1.
  next.solo = i >= 0 && i < Count() ? i : -1;
  Change(next);
}

void BooleanOperands::Add(Object* obj, const MSTR& name) {
  State next = state_;
  next.names.push_back(name);
  next.off.push_back(FALSE);
  // Taken before Change, which lengthens the slot list by two; this is the new operand's first
  // slot.
  const int first = NumSlots();
  // The count grows before the references are set. Undo runs backwards, so it clears the
  // references first and then shortens the list.
  Change(next);
  auto* maker = dynamic_cast<ReferenceMaker*>(&owner_);
  // The number of references the owner has ahead of the operands. For the shape Boolean this is 3,
  // so its second operand (first = 2) gets its object at reference 5 and its offset at 6.
  const int base = owner_.NumRefs() - NumSlots();
  maker->ReplaceReference(base + first, obj);
  maker->ReplaceReference(base + first + 1, NewDefaultPoint3Controller());
  // Sent after both references are set, so a dependent that looks at the new operand finds it
  // complete.
  owner_.NotifyDependents(FOREVER, PART_ALL, REFMSG_BOOLEAN_OPERANDS_CHANGED);
}

// Writes the count and solo, then for each operand its off flag and its name; Read depends on this
// order. The first failed write stops the loop, but the chunk is still closed.
IOResult BooleanOperands::Save(ISave* isave) const {
  isave->BeginChunk(kChunk);
  const int head[2] = {Count(), state_.solo};
  ULONG nb = 0;
  IOResult res = isave->Write(head, sizeof(head), &nb);
  for (int i = 0; res == IO_OK && i < Count(); ++i) {
    const int off = state_.off[static_cast<std::size_t>(i)];
    res = isave->Write(&off, sizeof(off), &nb);
    if (res == IO_OK) res = isave->WriteWString(state_.names[static_cast<std::size_t>(i)].data());
  }
  isave->EndChunk();
  return res;
}

IOResult BooleanOperands::Read(ILoad* iload) {
  int head[2] = {};
  ULONG nb = 0;
  IOResult res = iload->Read(head, sizeof(head), &nb);
  if (res != IO_OK) return res;
  // Each operand takes at least its state and a terminated name: a count
  // the chunk cannot hold is a damaged file.
  const ULONG perOperand = sizeof(int) + sizeof(wchar_t);
  // The negative test must precede the unsigned cast. Dividing the length avoids the overflow that
  // multiplying the count could cause: with a two-byte wchar_t an operand needs six bytes, so a
  // length of 60 allows at most ten.
  if (head[0] < 0 || static_cast<ULONG>(head[0]) > iload->CurChunkLength() / perOperand) return IO_ERROR;
  // Values gather in a local State and reach the object only through Put at the end, so a failed
  // read leaves the old state in place.
  State state;
  state.solo = head[1];
  for (int i = 0; i < head[0]; ++i) {
    int off = 0;
    if ((res = iload->Read(&off, sizeof(off), &nb)) != IO_OK) return res;
    std::wstring name;
    // The name has no stored length, so it is read one character at a time up to its terminating
    // zero.
    wchar_t c = 0;
    while ((res = iload->Read(&c, sizeof(c), &nb)) == IO_OK && c != 0) name.push_back(c);
    // The loop also ends on a failed read, and only res tells that from the terminator.
    if (res != IO_OK) return res;
    state.names.emplace_back(name.c_str());
    state.off.push_back(off ? TRUE : FALSE);
  }
  // Keeps the rule that solo is -1 or a valid operand index.
  if (state.solo < -1 || state.solo >= head[0]) state.solo = -1;
  Put(state, false);
  return IO_OK;
}

FPInterfaceDesc* BooleanOperands::GetDesc() { return &DescOf(id_, isOffFn_, soloFn_); }

// Both functions answer through a by-reference argument, whose type and pointer are checked before
// anything is written to it. Solo goes out as stored, zero-based with -1 for none, unlike the
// script property.
FPStatus BooleanOperands::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) {
  if (fid == soloFn_) {
    const FPValue& out = p->params.at(0);
    if (out.type != TYPE_INDEX_BR || !out.iptr) return FPS_FAIL;
    *out.iptr = state_.solo;
    return FPS_OK;
  }
  if (fid == isOffFn_) {
    const FPValue& index = p->params.at(0);
    const FPValue& out = p->params.at(1);
    if (out.type != TYPE_BOOL_BR || !out.iptr || index.i < 0 || index.i >= Count()) return FPS_FAIL;
    *out.iptr = state_.off[static_cast<std::size_t>(index.i)];
    return FPS_OK;
  }
  return FPS_NO_SUCH_FUNCTION;
}

// Null is accepted, since dynamic_cast of a null pointer gives null; the script hooks rely on
// this.
BooleanOperands* BooleanOperandsOf(Animatable* anim) {
  if (auto* geom = dynamic_cast<GeomBoolean*>(anim)) return &geom->Operands();
  if (auto* shape = dynamic_cast<ShapeBoolean*>(anim)) return &shape->Operands();
  return nullptr;
}

// ---- geometry Boolean

GeomBoolean::GeomBoolean(BOOL loading) : BooleanCompound(GEOM_BOOLEAN_INTERFACE_ID, 12, 11) {
  // When loading or cloning, the block arrives later as a reference, so none is made here.
  if (!loading) geomBooleanDesc.MakeAutoParamBlocks(this);
}

void GeomBoolean::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Boolean"); }

ReferenceTarget* GeomBoolean::Clone(RemapDir& remap) {
  auto* copy = new GeomBoolean(TRUE);
  // The state goes first because it sizes the copy's slots, and with them the references the copy
  // reports. Empty slots are skipped in the loop below.
  operands_.CopyStateTo(copy->operands_);
  CloneBlockInto(copy, remap);
  for (int i = FirstOperandRef(); i < NumRefs(); ++i)
    if (ReferenceTarget* ref = GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(ref));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult GeomBoolean::Save(ISave* isave) { return operands_.Save(isave); }

IOResult GeomBoolean::Load(ILoad* iload) {
  IOResult res;
  // IO_END is the normal way out and becomes IO_OK at the end. A chunk with another id is closed
  // unread.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == BooleanOperands::kChunk && (res = operands_.Read(iload)) != IO_OK) return res;
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// ---- shape Boolean

ShapeBoolean::ShapeBoolean(BOOL loading) : BooleanCompound(SHAPE_BOOLEAN_INTERFACE_ID, 16, 15) {
  if (loading) return;
  shapeBooleanDesc.MakeAutoParamBlocks(this);
  ReplaceReference(2, NewDefaultPoint3Controller());
}

void ShapeBoolean::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"ShapeBoolean"); }

// Index 2 must be caught here: it lies below the first operand reference, so BooleanCompound would
// pass it on to the block owner. The sub-animatable methods below treat 2 the same way.
RefTargetHandle ShapeBoolean::GetReference(int i) { return i == 2 ? offset_ : BooleanCompound::GetReference(i); }

void ShapeBoolean::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 2) offset_ = rtarg;
  else BooleanCompound::SetReference(i, rtarg);
}

Animatable* ShapeBoolean::SubAnim(int i) { return i == 2 ? offset_ : BooleanCompound::SubAnim(i); }

MSTR ShapeBoolean::SubAnimName(int i, bool localized) {
  return i == 2 ? MSTR(L"Offset") : BooleanCompound::SubAnimName(i, localized);
}

int ShapeBoolean::SubNumToRefNum(int subNum) { return subNum == 2 ? 2 : BooleanCompound::SubNumToRefNum(subNum); }

ReferenceTarget* ShapeBoolean::Clone(RemapDir& remap) {
  auto* copy = new ShapeBoolean(TRUE);
  CopyShapeState(copy);
  operands_.CopyStateTo(copy->operands_);
  if (ReferenceTarget* render = ShapeObject::GetReference(0)) copy->ReplaceReference(0, remap.CloneRef(render));
  CloneBlockInto(copy, remap);
  // References 0 and 1, the rendering parameters and the block, are already cloned above. Starting
  // at 2 covers the shape's own offset and then the operands.
  for (int i = 2; i < NumRefs(); ++i)
    if (ReferenceTarget* ref = GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(ref));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ShapeBoolean::Save(ISave* isave) {
  IOResult res = ShapeObject::Save(isave);
  return res == IO_OK ? operands_.Save(isave) : res;
}

IOResult ShapeBoolean::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // OpenChunk left res at IO_OK, so a chunk that matches neither id passes the check below and
    // is closed unread.
    if (iload->CurChunkID() == BooleanOperands::kChunk) res = operands_.Read(iload);
    else if (iload->CurChunkID() == RealWorldMapSizeSwitch::kChunk) res = RealWorldMapSize().Read(iload);
    if (res != IO_OK) return res;
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

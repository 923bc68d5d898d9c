// The host's Boolean compound objects: the geometry Boolean (GEOMOBJECT,
// Class_ID (0x7BC209AF, 0x01BBAC5F)) and the shape Boolean (SHAPE,
// Class_ID (0x6B963D5F, 0x6E243528)). Each combines operand objects, each
// with a name, an offset controller (point3) and an on/off state, and may
// show one operand alone (solo). The stand-in computes no result geometry.
//
// Sub-animatables: the geometry Boolean's parameter block is 0, operand i's
// object 2i + 1 and its offset 2i + 2; the shape Boolean's rendering
// parameters are 0, its block 1, its own offset 2, operand i's object
// 2i + 3 and its offset 2i + 4. SubAnimName of an operand's object is the
// operand's name.
//
// Published interface: the geometry Boolean answers
// GEOM_BOOLEAN_INTERFACE_ID with function 12 (operand index, TYPE_BOOL_BR:
// receives whether the operand is off) and 11 (TYPE_INDEX_BR: receives the
// solo operand, -1 for none); the shape Boolean answers
// SHAPE_BOOLEAN_INTERFACE_ID with the same functions as 16 and 15.
//
// Names, states and solo change undoably with REFMSG_CHANGE (PART_ALL);
// adding or replacing an operand object also sends
// REFMSG_BOOLEAN_OPERANDS_CHANGED. Scripts: BooleanBuiltins.cpp.
#pragma once

#include "GeomObject.h"
#include "ParamBlockOwner.h"
#include "CurvelessShape.h"
#include "script/FPInterface.h"

#include <vector>

constexpr Class_ID GEOM_BOOLEAN_CLASS_ID{0x7BC209AF, 0x01BBAC5F};
constexpr Class_ID SHAPE_BOOLEAN_CLASS_ID{0x6B963D5F, 0x6E243528};
constexpr Interface_ID GEOM_BOOLEAN_INTERFACE_ID{0x0404345E, 0x43C0523D};
constexpr Interface_ID SHAPE_BOOLEAN_INTERFACE_ID{0x6C414844, 0x46866190};
// Sent to the dependents when an operand object is added or replaced.
constexpr RefMessage REFMSG_BOOLEAN_OPERANDS_CHANGED = 0x105;

// What both Booleans share: the operands, their names and states, and the
// published interface. Owner supplies the slots before the operands.
class BooleanOperands : public FPMixinInterface {
public:
  struct State {
    std::vector<MSTR> names;
    std::vector<BOOL> off;
    int solo = -1;
  };

  BooleanOperands(ReferenceTarget& owner, Interface_ID id, FunctionID isOffFn, FunctionID soloFn)
      : owner_(owner), id_(id), isOffFn_(isOffFn), soloFn_(soloFn) {}

  int Count() const { return static_cast<int>(state_.names.size()); }
  const State& GetState() const { return state_; }
  // Undoable; REFMSG_CHANGE on a change. A solo outside the operands is -1.
  void SetName(int i, const MSTR& name);
  void SetOff(int i, BOOL off);
  void SetSolo(int i);
  // A new operand at the end, named name, with obj and a new offset
  // controller in the owner's slots (undoable).
  void Add(Object* obj, const MSTR& name);

  // Reference slot i of the operands' own (2 per operand), held here.
  ReferenceTarget* Slot(int i) const;
  void SetSlot(int i, ReferenceTarget* target);
  int NumSlots() const { return static_cast<int>(slots_.size()); }

  IOResult Save(ISave* isave) const;
  // Reads the open kChunk.
  IOResult Read(ILoad* iload);
  void CopyStateTo(BooleanOperands& copy) const { copy.Put(state_, false); }

  static constexpr USHORT kChunk = 0x0620;

  FPInterfaceDesc* GetDesc() override;

protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

private:
  void Change(const State& next);
  // The state, the slots sized to it; tells the dependents when notify.
  void Put(const State& state, bool notify);

  ReferenceTarget& owner_;
  Interface_ID id_;
  FunctionID isOffFn_;
  FunctionID soloFn_;
  State state_;
  std::vector<ReferenceTarget*> slots_;
};

// The part of a Boolean before its operands: lead subs and refs, then 2
// per operand.
template <class Base>
class BooleanCompound : public ParamBlockOwner<Base> {
public:
  BooleanOperands& Operands() { return operands_; }

  int NumRefs() override { return FirstOperandRef() + operands_.NumSlots(); }
  RefTargetHandle GetReference(int i) override {
    return i >= FirstOperandRef() ? operands_.Slot(i - FirstOperandRef()) : ParamBlockOwner<Base>::GetReference(i);
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= FirstOperandRef()) operands_.SetSlot(i - FirstOperandRef(), rtarg);
    else ParamBlockOwner<Base>::SetReference(i, rtarg);
  }
  int NumSubs() override { return FirstOperandSub() + operands_.NumSlots(); }
  Animatable* SubAnim(int i) override {
    return i >= FirstOperandSub() ? operands_.Slot(i - FirstOperandSub()) : ParamBlockOwner<Base>::SubAnim(i);
  }
  MSTR SubAnimName(int i, bool localized = true) override {
    if (i < FirstOperandSub()) return ParamBlockOwner<Base>::SubAnimName(i, localized);
    const int slot = i - FirstOperandSub();
    const int op = slot / 2;
    if (op >= operands_.Count()) return MSTR();
    const MSTR& name = operands_.GetState().names[static_cast<std::size_t>(op)];
    return slot % 2 == 0 ? name : MSTR((std::wstring(name.data()) + L" Offset").c_str());
  }
  int SubNumToRefNum(int subNum) override {
    if (subNum >= FirstOperandSub()) return subNum - FirstOperandSub() + FirstOperandRef();
    return ParamBlockOwner<Base>::SubNumToRefNum(subNum);
  }
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == operands_.GetID() ? &operands_ : ParamBlockOwner<Base>::GetInterface(id);
  }
  using ParamBlockOwner<Base>::GetInterface;

protected:
  BooleanCompound(Interface_ID id, FunctionID isOffFn, FunctionID soloFn) : operands_(*this, id, isOffFn, soloFn) {}
  // Slots between the block and the operands (the shape Boolean's offset).
  virtual int LeadSlots() { return 0; }
  int FirstOperandRef() { return ParamBlockOwner<Base>::NumRefs() + LeadSlots(); }
  int FirstOperandSub() { return ParamBlockOwner<Base>::NumSubs() + LeadSlots(); }

  BooleanOperands operands_;
};

class GeomBoolean : public BooleanCompound<GeomObject> {
public:
  explicit GeomBoolean(BOOL loading = FALSE);
  Class_ID ClassID() override { return GEOM_BOOLEAN_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Boolean"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
};

class ShapeBoolean : public BooleanCompound<CurvelessShape> {
public:
  explicit ShapeBoolean(BOOL loading = FALSE);
  Class_ID ClassID() override { return SHAPE_BOOLEAN_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"ShapeBoolean"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;


protected:
  int LeadSlots() override { return 1; }

private:
  // The offset of the whole shape: reference and sub-animatable 2.
  ReferenceTarget* offset_ = nullptr;
};

// The operands of a Boolean of either kind, or null for anything else.
BooleanOperands* BooleanOperandsOf(Animatable* anim);

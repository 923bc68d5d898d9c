#include "ParamBlock2.h"

#include "BlockSlots.h"
#include "ParamBlock2Restore.h"
#include "PBAccessor.h"
#include "anim/AnimateMode.h"
#include "anim/Control.h"
#include "anim/DefaultControllers.h"
#include "core/FloatToInt.h"
#include "plugins/ClassDesc.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

// A value handed to a setter, with the kind it came as.
struct ParamBlock2::Incoming {
  enum Kind { Float, Int, Point, Text, Ref, Other } kind;
  PB2Value v;
  // Other: the entry's new value in the member its type uses, and that
  // type (TYPE_POINT2, TYPE_POINT4, TYPE_MATRIX3 or TYPE_BITMAP).
  PBEntry other;
  ParamType2 otherType = TYPE_VOID;
};

namespace {

bool IsNumberType(ParamType2 t) { return IsFloatControlledType(t); }
bool IsPointType(ParamType2 t) { return IsPoint3ControlledType(t); }
bool IsTextType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return b == TYPE_STRING || b == TYPE_FILENAME;
}

// A parameter's kind read from its definition, here where the compiler can
// inline it: a walk of a block's reference slots asks it of every parameter
// before the slot it looks for.
bool IsAnimatableDef(const ParamDef& def) {
  return (def.flags & P_ANIMATABLE) && (IsNumberType(def.type) || IsPointType(def.type));
}
[[gnu::always_inline]] inline bool HasSlotDef(const ParamDef& def) {
  if (IsAnimatableDef(def)) return true;
  if (!IsRefTargetParamType(def.type)) return false;
  // Owner-held values are single values; a table keeps its own.
  return !(def.flags & P_OWNERS_REF) || IsTabParamType(def.type);
}

} // namespace

bool SamePlainValue(ParamType2 type, const PBEntry& a, const PBEntry& b) {
  switch (BaseParamType(type)) {
  case TYPE_POINT2: return a.Wide().p2 == b.Wide().p2;
  case TYPE_POINT4:
  case TYPE_FRGBA: return a.Wide().p4 == b.Wide().p4;
  case TYPE_MATRIX3: return a.Wide().m == b.Wide().m;
  case TYPE_BITMAP: {
    const auto& x = a.Wide().bm;
    const auto& y = b.Wide().bm;
    return x == y || (x && y && x->bi == y->bi);
  }
  default: return false;
  }
}

namespace {

// Whether target may be the value of a parameter of type t.
bool FitsRefType(ParamType2 t, ReferenceTarget* target) {
  if (!target) return true;
  switch (BaseParamType(t)) {
  case TYPE_MTL: return target->SuperClassID() == MATERIAL_CLASS_ID;
  case TYPE_TEXMAP: return target->SuperClassID() == TEXMAP_CLASS_ID;
  case TYPE_INODE: return target->SuperClassID() == BASENODE_CLASS_ID;
  default: return true;
  }
}

// Whether c may animate a parameter of type t.
bool FitsControllerType(ParamType2 t, Control* c) {
  if (!c) return true;
  if (IsNumberType(t)) return c->SuperClassID() == CTRL_FLOAT_CLASS_ID;
  if (IsPointType(t)) return c->SuperClassID() == CTRL_POINT3_CLASS_ID;
  return false;
}

// The default text of def into a new entry; answers whether the entry took
// wider values (a text).
bool PutDefaultText(const ParamDef& def, PBEntry& e) {
  if (def.def.s.isNull()) return false;
  e.SetText(def.def.s);
  return true;
}

// The default of def into a new entry, whose other members stay as made;
// answers whether the entry took wider values (a text).
bool PutDefault(const ParamDef& def, PBEntry& e) {
  e.f = def.def.f;
  e.i = def.def.i;
  e.p = def.def.p;
  return PutDefaultText(def, e);
}

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

// Whether maker is of the class that desc's class descriptor (not null)
// describes. Inline: nearly every block a file restores asks it once, for
// its owner.
[[gnu::always_inline]] inline bool OfClass(ReferenceMaker* maker, ParamBlockDesc2* desc) {
  return desc->DescribesClass(maker->ClassID(), maker->SuperClassID());
}

// The first dependent of block, of the class that desc's descriptor
// describes, that holds block in a slot; null when none. Apart from the
// sole-dependent case, so that case sets up no walk.
[[gnu::noinline]] ReferenceMaker* OwnerAmongDependents(ReferenceTarget* block, ParamBlockDesc2* desc) {
  DependentIterator dependents(block);
  while (ReferenceMaker* maker = dependents.Next()) {
    if (!OfClass(maker, desc)) continue;
    for (int s = 0; s < maker->NumRefs(); ++s)
      if (maker->GetReference(s) == block) return maker;
  }
  return nullptr;
}

} // namespace

ParamBlock2::ParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) : desc_(nullptr), owner_(owner) {
  // A block read from a file is made without one and described by its
  // header: its values start empty, as made.
  if (desc) Describe(desc);
}

void ParamBlock2::Describe(ParamBlockDesc2* desc) {
  desc_ = desc;
  const std::span<const ParamDef> defs = Defs();
  // Most blocks hold single values without a default text: those are made
  // in one go, each holding its default numbers alone, the others apart.
  const auto plain = [](const ParamDef& def) { return !IsTabParamType(def.type) && def.def.s.isNull(); };
  if (!std::all_of(defs.begin(), defs.end(), plain)) {
    values_.Reset(defs.size());
    return AddDefaults(defs);
  }
  values_.ResetToSingles(defs.size(), [&](std::size_t i) {
    const PB2Value& d = defs[i].def;
    return PBEntry(d.f, d.i, d.p);
  });
}

void ParamBlock2::AddDefaults(std::span<const ParamDef> defs) {
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const ParamDef& def = defs[i];
    if (IsTabParamType(def.type))
      values_.AddTable(static_cast<std::size_t>(def.tab_size), DefaultEntry(static_cast<int>(i)));
    // A single value is made holding its default numbers, each written once.
    else if (PutDefaultText(def, values_.AddSingle(def.def.f, def.def.i, def.def.p))) values_.NoteWide();
  }
}

ParamBlock2::~ParamBlock2() = default;

void ParamBlock2::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"ParamBlock2"); }

BlockID ParamBlock2::ID() { return desc_ ? desc_->ID : -1; }

int ParamBlock2::NumParams() { return static_cast<int>(values_.size()); }

ParamID ParamBlock2::IndextoID(int index) { return desc_ ? desc_->IndextoID(index) : -1; }

int ParamBlock2::IDtoIndex(ParamID id) { return desc_ ? desc_->IDtoIndex(id) : -1; }

ParamDef& ParamBlock2::GetParamDef(ParamID id) {
  if (!desc_)
    throw MAXException(WStr(FormatWide(L"Parameter block without description has no parameter %d", static_cast<int>(id))), 0);
  return desc_->GetParamDef(id);
}

ParamType2 ParamBlock2::GetParameterType(ParamID id) {
  const int index = IDtoIndex(id);
  return index < 0 ? TYPE_VOID : desc_->GetParamDefByIndex(index).type;
}

PBEntry ParamBlock2::DefaultEntry(int index) const {
  PBEntry e;
  PutDefault(desc_->GetParamDefByIndex(index), e);
  return e;
}

int ParamBlock2::Locate(ParamID id, int& tabIndex) const {
  return desc_ ? LocateIndex(desc_->IDtoIndex(id), tabIndex) : -1;
}

int ParamBlock2::LocateIndex(int index, int& tabIndex) const { return LocateDef(index, tabIndex) ? index : -1; }

const ParamDef* ParamBlock2::LocateDef(int index, int& tabIndex) const {
  if (!desc_ || index < 0 || index >= desc_->Count()) return nullptr;
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  if (!IsTabParamType(def.type)) {
    // A single value has one entry, whatever table index the caller passes.
    tabIndex = 0;
    return &def;
  }
  const auto& entries = values_[static_cast<std::size_t>(index)];
  if (tabIndex < 0 || tabIndex >= static_cast<int>(entries.size())) return nullptr;
  return &def;
}

bool ParamBlock2::IsAnimatableParam(int index) const { return IsAnimatableDef(desc_->GetParamDefByIndex(index)); }

bool ParamBlock2::HasSlot(int index) const { return HasSlotDef(desc_->GetParamDefByIndex(index)); }

bool ParamBlock2::IsSubAnimParam(int index) const {
  if (IsAnimatableParam(index)) return true;
  return HasSlot(index) && (desc_->GetParamDefByIndex(index).flags & P_SUBANIM);
}

int ParamBlock2::SlotOf(int index, int tabIndex) const {
  if (!HasSlot(index)) return -1;
  int slot = 0;
  for (int j = 0; j < index; ++j)
    if (HasSlotDef(desc_->GetParamDefByIndex(j))) slot += static_cast<int>(values_[static_cast<std::size_t>(j)].size());
  return slot + tabIndex;
}

// Inlined into GetReference and SetReference: a scene save asks every slot
// of every block, and only inlined does the walk test each parameter's kind
// in place rather than through a call.
[[gnu::always_inline]] inline bool ParamBlock2::EntryOfSlot(int slot, int& index, int& tabIndex) const {
  if (slot < 0) return false;
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    if (!HasSlotDef(desc_->GetParamDefByIndex(j))) continue;
    const int n = static_cast<int>(values_[static_cast<std::size_t>(j)].size());
    if (slot < n) {
      index = j;
      tabIndex = slot;
      return true;
    }
    slot -= n;
  }
  return false;
}

bool ParamBlock2::EntryOfSub(int sub, int& index, int& tabIndex) const {
  if (sub < 0) return false;
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    if (!IsSubAnimParam(j)) continue;
    const int n = static_cast<int>(values_[static_cast<std::size_t>(j)].size());
    if (sub < n) {
      index = j;
      tabIndex = sub;
      return true;
    }
    sub -= n;
  }
  return false;
}

// ---- values ----

bool ParamBlock2::Read(int index, int tabIndex, TimeValue t, PB2Value& out, Interval& valid, bool withAccessor) {
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  const PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
  out.f = e.f;
  out.i = e.i;
  out.p = e.p;
  out.s = e.Text();
  out.r = nullptr;
  if (IsRefTargetParamType(def.type)) {
    out.r = (def.flags & P_OWNERS_REF) && !IsTabParamType(def.type)
                ? (owner_ && def.refno >= 0 && def.refno < owner_->NumRefs() ? owner_->GetReference(def.refno) : nullptr)
                : e.ref;
  } else if (Control* c = IsAnimatableParam(index) ? AsControl(e.ref) : nullptr) {
    if (IsNumberType(def.type)) {
      float f = 0.0f;
      c->GetValue(t, &f, valid, CTRL_ABSOLUTE);
      out.f = f;
      // A bool reads as 0 or 1 whatever its controller gives.
      out.i = BaseParamType(def.type) == TYPE_BOOL ? (f != 0.0f ? 1 : 0) : RoundToInt(f);
    } else {
      Point3 p;
      c->GetValue(t, &p, valid, CTRL_ABSOLUTE);
      out.p = p;
    }
  }
  if (withAccessor && def.accessor) def.accessor->Get(out, owner_, def.ID, tabIndex, t, valid);
  return true;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsNumberType(desc_->GetParamDefByIndex(index).type)) return FALSE;
  PB2Value out;
  Read(index, tabIndex, t, out, valid);
  v = IsFloatFamilyType(desc_->GetParamDefByIndex(index).type) ? out.f : static_cast<float>(out.i);
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsNumberType(desc_->GetParamDefByIndex(index).type)) return FALSE;
  PB2Value out;
  Read(index, tabIndex, t, out, valid);
  v = IsFloatFamilyType(desc_->GetParamDefByIndex(index).type) ? RoundToInt(out.f) : out.i;
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsPointType(desc_->GetParamDefByIndex(index).type)) return FALSE;
  PB2Value out;
  Read(index, tabIndex, t, out, valid);
  v = out.p;
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex) {
  Point3 p;
  if (!GetValue(id, t, p, valid, tabIndex)) return FALSE;
  v = Color(p);
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsTextType(desc_->GetParamDefByIndex(index).type)) return FALSE;
  PB2Value out;
  Read(index, tabIndex, t, out, valid);
  // The accessor may answer another text than the one held; keep it where
  // the caller can read it until the value changes.
  PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
  if (!(out.s == e.Text())) {
    e.SetText(out.s);
    values_.NoteWide();
  }
  v = e.Text().data();
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsRefTargetParamType(desc_->GetParamDefByIndex(index).type)) return FALSE;
  PB2Value out;
  Read(index, tabIndex, t, out, valid);
  v = out.r;
  return TRUE;
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
  Incoming in{Incoming::Float, {}, {}, TYPE_VOID};
  in.v.f = v;
  in.v.i = RoundToInt(v);
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
  Incoming in{Incoming::Int, {}, {}, TYPE_VOID};
  in.v.f = static_cast<float>(v);
  in.v.i = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) {
  Incoming in{Incoming::Point, {}, {}, TYPE_VOID};
  in.v.p = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) {
  return SetValue(id, t, Point3(v), tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex) {
  Incoming in{Incoming::Text, {}, {}, TYPE_VOID};
  in.v.s = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
  Incoming in{Incoming::Ref, {}, {}, TYPE_VOID};
  in.v.r = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::Set(ParamID id, TimeValue t, const Incoming& in, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0) return FALSE;
  const ParamType2 type = desc_->GetParamDefByIndex(index).type;
  switch (in.kind) {
  case Incoming::Float:
  case Incoming::Int:
    if (!IsNumberType(type)) return FALSE;
    return SetNumber(index, tabIndex, t, in);
  case Incoming::Point:
    if (!IsPointType(type)) return FALSE;
    return SetNumber(index, tabIndex, t, in);
  case Incoming::Text: {
    if (!IsTextType(type)) return FALSE;
    PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
    if (e.Text() == in.v.s) return TRUE;
    PBEntry after = e;
    after.SetText(in.v.s);
    if (theHold.Holding()) theHold.Put(new PB2ValueRestore(this, index, tabIndex, e, after));
    e.SetText(in.v.s);
    values_.NoteWide();
    CallSetAccessor(index, tabIndex, t);
    Changed(index, tabIndex);
    return TRUE;
  }
  case Incoming::Ref:
    if (!IsRefTargetParamType(type) || !FitsRefType(type, in.v.r)) return FALSE;
    return SetRef(index, tabIndex, t, in.v.r);
  case Incoming::Other: {
    ParamType2 base = BaseParamType(type);
    if (base == TYPE_FRGBA) base = TYPE_POINT4;
    if (base != in.otherType) return FALSE;
    PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
    PBEntry after = e;
    switch (base) {
    case TYPE_POINT2: after.WritableWide().p2 = in.other.Wide().p2; break;
    case TYPE_POINT4:
    case TYPE_FRGBA: after.WritableWide().p4 = in.other.Wide().p4; break;
    case TYPE_MATRIX3: after.WritableWide().m = in.other.Wide().m; break;
    case TYPE_BITMAP: after.WritableWide().bm = in.other.Wide().bm; break;
    default: return FALSE;
    }
    if (SamePlainValue(type, e, after)) return TRUE;
    if (theHold.Holding()) theHold.Put(new PB2ValueRestore(this, index, tabIndex, e, after));
    PutPlainValue(index, tabIndex, after);
    CallSetAccessor(index, tabIndex, t);
    Changed(index, tabIndex);
    return TRUE;
  }
  }
  return FALSE;
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex) {
  Incoming in{Incoming::Other, {}, {}, TYPE_POINT2};
  in.other.WritableWide().p2 = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex) {
  Incoming in{Incoming::Other, {}, {}, TYPE_POINT4};
  in.other.WritableWide().p4 = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex) {
  Incoming in{Incoming::Other, {}, {}, TYPE_MATRIX3};
  in.other.WritableWide().m = v;
  return Set(id, t, in, tabIndex);
}

BOOL ParamBlock2::SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex) {
  Incoming in{Incoming::Other, {}, {}, TYPE_BITMAP};
  if (v) in.other.WritableWide().bm = std::shared_ptr<const PBBitmap>(v->Clone());
  return Set(id, t, in, tabIndex);
}

const PBEntry* ParamBlock2::OtherEntry(ParamID id, int tabIndex, ParamType2 a, ParamType2 b) {
  const int index = Locate(id, tabIndex);
  if (index < 0) return nullptr;
  const ParamType2 type = BaseParamType(desc_->GetParamDefByIndex(index).type);
  if (type != a && type != b) return nullptr;
  return &values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue, Point2& v, Interval&, int tabIndex) {
  const PBEntry* e = OtherEntry(id, tabIndex, TYPE_POINT2, TYPE_POINT2);
  if (!e) return FALSE;
  v = e->Wide().p2;
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue, Point4& v, Interval&, int tabIndex) {
  const PBEntry* e = OtherEntry(id, tabIndex, TYPE_POINT4, TYPE_FRGBA);
  if (!e) return FALSE;
  v = e->Wide().p4;
  return TRUE;
}

BOOL ParamBlock2::GetValue(ParamID id, TimeValue, Matrix3& v, Interval&, int tabIndex) {
  const PBEntry* e = OtherEntry(id, tabIndex, TYPE_MATRIX3, TYPE_MATRIX3);
  if (!e) return FALSE;
  v = e->Wide().m;
  return TRUE;
}

PBBitmap* ParamBlock2::GetBitmap(ParamID id, TimeValue, int tabIndex) {
  const PBEntry* e = OtherEntry(id, tabIndex, TYPE_BITMAP, TYPE_BITMAP);
  // The block owns the bitmap; callers that keep it take a Clone.
  return e && e->Wide().bm ? const_cast<PBBitmap*>(e->Wide().bm.get()) : nullptr;
}

BOOL ParamBlock2::SetNumber(int index, int tabIndex, TimeValue t, const Incoming& in) {
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  const bool isFloat = IsFloatFamilyType(def.type);
  PB2Value v = in.v;
  if (IsNumberType(def.type)) {
    if (BaseParamType(def.type) == TYPE_BOOL) v.i = v.i != 0 ? 1 : 0;
    if (def.has_range) {
      v.f = std::clamp(v.f, def.range_low.f, def.range_high.f);
      v.i = std::clamp(v.i, def.range_low.i, def.range_high.i);
    }
    if (!isFloat) v.f = static_cast<float>(v.i);
  }
  PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];

  if (IsAnimatableParam(index)) {
    Control* c = AsControl(e.ref);
    if (!c && Animating()) {
      // The value starts to be animated: a key controller holding the old
      // value takes over, and keys the new one at t below.
      c = IsNumberType(def.type) ? NewDefaultFloatController() : NewDefaultPoint3Controller();
      AnimateSuspend plain;
      if (IsNumberType(def.type)) {
        float old = isFloat ? e.f : static_cast<float>(e.i);
        c->SetValue(0, &old, 1, CTRL_ABSOLUTE);
      } else {
        Point3 old = e.p;
        c->SetValue(0, &old, 1, CTRL_ABSOLUTE);
      }
      const int slot = SlotOf(index, tabIndex);
      if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, true, true));
      ReplaceReference(slot, c);
      if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, false, true));
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
    }
    if (c) {
      // The controller keeps its own undo and tells the block, which passes
      // the change on to its dependents.
      if (IsNumberType(def.type)) {
        float f = isFloat ? v.f : static_cast<float>(v.i);
        c->SetValue(t, &f, 1, CTRL_ABSOLUTE);
      } else {
        Point3 p = v.p;
        c->SetValue(t, &p, 1, CTRL_ABSOLUTE);
      }
      CallSetAccessor(index, tabIndex, t);
      return TRUE;
    }
  }

  PBEntry after = e;
  if (IsNumberType(def.type)) {
    after.f = v.f;
    after.i = v.i;
    if (after.f == e.f && after.i == e.i) return TRUE;
  } else {
    after.p = v.p;
    if (after.p == e.p) return TRUE;
  }
  if (theHold.Holding()) theHold.Put(new PB2ValueRestore(this, index, tabIndex, e, after));
  PutPlainValue(index, tabIndex, after);
  CallSetAccessor(index, tabIndex, t);
  Changed(index, tabIndex);
  return TRUE;
}

BOOL ParamBlock2::SetRef(int index, int tabIndex, TimeValue t, ReferenceTarget* target) {
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  ReferenceMaker* holder = this;
  int slot = SlotOf(index, tabIndex);
  if (slot < 0) {
    // P_OWNERS_REF: the owner holds the value.
    if (!owner_ || def.refno < 0 || def.refno >= owner_->NumRefs()) return FALSE;
    holder = owner_;
    slot = def.refno;
  }
  if (holder->GetReference(slot) == target) return TRUE;
  if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, true));
  if (holder->ReplaceReference(slot, target) != REF_SUCCEED) return FALSE;
  if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, false));
  CallSetAccessor(index, tabIndex, t);
  Changed(index, tabIndex);
  return TRUE;
}

void ParamBlock2::CallSetAccessor(int index, int tabIndex, TimeValue t) {
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  if (!def.accessor) return;
  // Set sees what the block holds, not what the Get hook would make of it.
  PB2Value v;
  Interval valid = FOREVER;
  Read(index, tabIndex, t, v, valid, false);
  def.accessor->Set(v, owner_, def.ID, tabIndex, t);
}

void ParamBlock2::PutPlainValue(int index, int tabIndex, const PBEntry& value) {
  const std::span<PBEntry> entries = values_[static_cast<std::size_t>(index)];
  if (tabIndex < 0 || tabIndex >= static_cast<int>(entries.size())) return;
  PBEntry& e = entries[static_cast<std::size_t>(tabIndex)];
  e.f = value.f;
  e.i = value.i;
  e.p = value.p;
  e.CopyWideFrom(value);
  if (e.HasWide()) values_.NoteWide();
}

PBEntry ParamBlock2::PlainValue(int index, int tabIndex) const {
  PBEntry e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
  e.ref = nullptr;
  return e;
}

void ParamBlock2::Changed(int index, int tabIndex, bool structure) {
  lastId_ = desc_ ? desc_->IndextoID(index) : -1;
  lastTab_ = tabIndex;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  if (structure) NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// ---- tables ----

int ParamBlock2::Count(ParamID id) {
  const int index = IDtoIndex(id);
  if (index < 0 || !IsTabParamType(desc_->GetParamDefByIndex(index).type)) return 0;
  return static_cast<int>(values_[static_cast<std::size_t>(index)].size());
}

void ParamBlock2::Splice(int index, int at, int count, const std::vector<PBEntry>& insert) {
  std::vector<PBEntry>& entries = values_.Table(static_cast<std::size_t>(index));
  const int size = static_cast<int>(entries.size());
  at = std::clamp(at, 0, size);
  count = std::clamp(count, 0, size - at);
  if (HasSlot(index)) {
    // Keep the reference bookkeeping right: what leaves the table leaves as
    // a dependency too.
    const int base = SlotOf(index, 0);
    for (int k = at + count - 1; k >= at; --k)
      if (entries[static_cast<std::size_t>(k)].ref) ReplaceReference(base + k, nullptr);
  }
  entries.erase(entries.begin() + at, entries.begin() + at + count);
  std::vector<PBEntry> plain = insert;
  for (PBEntry& e : plain) e.ref = nullptr;
  entries.insert(entries.begin() + at, plain.begin(), plain.end());
}

int ParamBlock2::SetCount(ParamID id, int n) {
  const int index = IDtoIndex(id);
  if (index < 0 || !IsTabParamType(desc_->GetParamDefByIndex(index).type)) return 0;
  const int size = static_cast<int>(values_[static_cast<std::size_t>(index)].size());
  n = std::max(n, 0);
  if (n == size) return size;
  if (n < size) return Delete(id, n, size - n);
  std::vector<PBEntry> added(static_cast<std::size_t>(n - size), DefaultEntry(index));
  if (theHold.Holding()) theHold.Put(new PB2SpliceRestore(this, index, size, {}, added));
  Splice(index, size, 0, added);
  Changed(index, -1, true);
  return n;
}

int ParamBlock2::Delete(ParamID id, int start, int num) {
  const int index = IDtoIndex(id);
  if (index < 0 || !IsTabParamType(desc_->GetParamDefByIndex(index).type)) return 0;
  std::vector<PBEntry>& entries = values_.Table(static_cast<std::size_t>(index));
  const int size = static_cast<int>(entries.size());
  if (start < 0 || start >= size || num <= 0) return size;
  num = std::min(num, size - start);
  if (HasSlot(index)) {
    // The references go first, with records of their own, so that undo puts
    // the entries back before it puts their references back.
    const int base = SlotOf(index, 0);
    for (int k = start + num - 1; k >= start; --k)
      if (entries[static_cast<std::size_t>(k)].ref) ReplaceReference(base + k, nullptr);
  }
  std::vector<PBEntry> removed(entries.begin() + start, entries.begin() + start + num);
  if (theHold.Holding()) theHold.Put(new PB2SpliceRestore(this, index, start, removed, {}));
  Splice(index, start, num, {});
  Changed(index, -1, true);
  return static_cast<int>(entries.size());
}

// ---- controllers ----

Control* ParamBlock2::GetController(ParamID id, int tabIndex) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsAnimatableParam(index)) return nullptr;
  return AsControl(values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)].ref);
}

Control* ParamBlock2::GetControllerByIndex(int index, int tabIndex) {
  // Read by the position itself (going through the id searched the
  // parameters for it again), with the definition looked up once: a record
  // walk asks this of every parameter of every block it meets.
  const ParamDef* def = LocateDef(index, tabIndex);
  if (def == nullptr || !IsAnimatableDef(*def)) return nullptr;
  return AsControl(values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)].ref);
}

BOOL ParamBlock2::SetController(ParamID id, int tabIndex, Control* c, BOOL preserveValue) {
  const int index = Locate(id, tabIndex);
  if (index < 0 || !IsAnimatableParam(index)) return FALSE;
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  if (!FitsControllerType(def.type, c)) return FALSE;
  PBEntry& e = values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)];
  if (e.ref == c) return TRUE;
  const TimeValue now = GetCOREInterface()->GetTime();
  PB2Value current;
  Interval valid = FOREVER;
  Read(index, tabIndex, now, current, valid);
  if (c && preserveValue) {
    AnimateSuspend plain;
    if (IsNumberType(def.type)) {
      float f = IsFloatFamilyType(def.type) ? current.f : static_cast<float>(current.i);
      c->SetValue(now, &f, 1, CTRL_ABSOLUTE);
    } else {
      Point3 p = current.p;
      c->SetValue(now, &p, 1, CTRL_ABSOLUTE);
    }
  }
  if (!c) {
    // The value the controller gave now stays as the plain value.
    PBEntry after = e;
    after.f = current.f;
    after.i = current.i;
    after.p = current.p;
    if (theHold.Holding()) theHold.Put(new PB2ValueRestore(this, index, tabIndex, e, after));
    PutPlainValue(index, tabIndex, after);
  }
  if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, true, true));
  ReplaceReference(SlotOf(index, tabIndex), c);
  if (theHold.Holding()) theHold.Put(new PB2NoticeRestore(this, index, tabIndex, false, true));
  lastId_ = def.ID;
  lastTab_ = tabIndex;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  Changed(index, tabIndex);
  return TRUE;
}

BOOL ParamBlock2::SetControllerByIndex(int index, int tabIndex, Control* c, BOOL preserveValue) {
  return SetController(IndextoID(index), tabIndex, c, preserveValue);
}

void ParamBlock2::RemoveController(int index, int tabIndex) {
  SetController(IndextoID(index), tabIndex, nullptr, FALSE);
}

// ---- sub-animatables and references ----

int ParamBlock2::NumSubs() {
  int n = 0;
  for (int j = 0; j < static_cast<int>(values_.size()); ++j)
    if (IsSubAnimParam(j)) n += static_cast<int>(values_[static_cast<std::size_t>(j)].size());
  return n;
}

Animatable* ParamBlock2::SubAnim(int i) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSub(i, index, tabIndex)) return nullptr;
  return values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)].ref;
}

MSTR ParamBlock2::GetLocalName(ParamID id, int tabIndex) {
  const int index = IDtoIndex(id);
  if (index < 0) return MSTR();
  ParamDef& def = desc_->GetParamDefByIndex(index);
  const bool table = IsTabParamType(def.type);
  if (tabIndex < 0 || (table && tabIndex >= Count(id)) || (!table && tabIndex != 0)) return MSTR();
  MSTR name;
  if (def.accessor && def.accessor->GetEntryName(owner_, id, tabIndex, name)) return name;
  if (!table) return def.int_name;
  return MSTR(FormatWide(L"%s %d", def.int_name.data(), tabIndex));
}

MSTR ParamBlock2::SubAnimName(int i, bool /*localized*/) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSub(i, index, tabIndex)) return MSTR();
  const ParamDef& def = desc_->GetParamDefByIndex(index);
  if (!IsTabParamType(def.type)) return def.int_name;
  return MSTR(FormatWide(L"%s %d", def.int_name.data(), tabIndex));
}

int ParamBlock2::SubNumToRefNum(int subNum) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSub(subNum, index, tabIndex)) return -1;
  return SlotOf(index, tabIndex);
}

BOOL ParamBlock2::CanAssignController(int subAnim) {
  int index = 0, tabIndex = 0;
  return EntryOfSub(subAnim, index, tabIndex) && IsAnimatableParam(index);
}

BOOL ParamBlock2::AssignController(Animatable* control, int subAnim) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSub(subAnim, index, tabIndex) || !IsAnimatableParam(index)) return FALSE;
  Control* c = control ? static_cast<Control*>(control->GetInterface(I_CONTROL)) : nullptr;
  if (control && !c) return FALSE;
  return SetController(desc_->IndextoID(index), tabIndex, c, FALSE);
}

int ParamBlock2::GetRefNum(int index, int tabIndex) {
  if (index < 0 || index >= static_cast<int>(values_.size())) return -1;
  if (tabIndex < 0 || tabIndex >= static_cast<int>(values_[static_cast<std::size_t>(index)].size())) return -1;
  return SlotOf(index, tabIndex);
}

int ParamBlock2::NumRefs() {
  int n = 0;
  for (int j = 0; j < static_cast<int>(values_.size()); ++j)
    if (HasSlotDef(desc_->GetParamDefByIndex(j))) n += static_cast<int>(values_[static_cast<std::size_t>(j)].size());
  return n;
}

void ParamBlock2::AppendSlots(std::vector<ReferenceTarget*>& out) const {
  // A block holds an entry for each of its description's parameters.
  const std::span<const ParamDef> defs = Defs();
  const std::size_t count = std::min(values_.size(), defs.size());
  for (std::size_t j = 0; j < count; ++j) {
    if (!HasSlotDef(defs[j])) continue;
    for (const PBEntry& entry : values_[j]) out.push_back(entry.ref);
  }
}

bool AppendBlockSlots(ReferenceMaker* maker, std::vector<ReferenceTarget*>& out) {
  // The exact class alone: one derived from it may answer its slots its own way.
  if (typeid(*maker) != typeid(ParamBlock2)) return false;
  static_cast<ParamBlock2*>(maker)->AppendSlots(out);
  return true;
}

RefTargetHandle ParamBlock2::GetReference(int i) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSlot(i, index, tabIndex)) return nullptr;
  return values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)].ref;
}

void ParamBlock2::SetReference(int i, RefTargetHandle rtarg) {
  int index = 0, tabIndex = 0;
  if (!EntryOfSlot(i, index, tabIndex)) return;
  values_[static_cast<std::size_t>(index)][static_cast<std::size_t>(tabIndex)].ref = rtarg;
}

void ParamBlock2::AdoptOwner() {
  if (!desc_ || !desc_->cd) return;
  // Every block a file restores asks this once, when its first dependent,
  // nearly always its owner, references it: that one is asked in place.
  // The notice comes straight from the maker that has just stored this block
  // in a slot and joined its dependents, so a sole dependent is that maker
  // and its slots need no search.
  if (ReferenceMaker* sole = SoleDependent()) {
    if (!sole->TestAFlag(A_IS_DELETED) && OfClass(sole, desc_)) owner_ = sole;
    return;
  }
  if (ReferenceMaker* owner = OwnerAmongDependents(this, desc_)) owner_ = owner;
}

RefResult ParamBlock2::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget, PartID& /*partID*/,
                                        RefMessage message, BOOL /*propagate*/) {
  // Every maker that stores the block tells it so: that notice, nearly
  // always with the owner known, is answered here, before any walk of the
  // entries is set up.
  if (hTarget == this) {
    if (message == REFMSG_REF_ADDED && !owner_) AdoptOwner();
    else if (message == REFMSG_REF_DELETED && owner_) ForgetOwnerIfGone();
    return REF_SUCCEED;
  }
  if (!hTarget || !desc_) return REF_SUCCEED;
  if (message == REFMSG_TARGET_DELETED) HearTargetDeleted(hTarget);
  else if (message == REFMSG_CHANGE) HearTargetChanged(hTarget);
  return REF_SUCCEED;
}

void ParamBlock2::ForgetOwnerIfGone() {
  if (!IsDependent(owner_)) owner_ = nullptr;
}

void ParamBlock2::HearTargetDeleted(ReferenceTarget* target) {
  // A class that keeps lists of targets hears of a deleted entry through
  // its accessor, once, and may take the entry out.
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    const auto& entries = values_[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].ref != target) continue;
      const ParamDef& def = desc_->GetParamDefByIndex(j);
      if (!def.accessor) continue;
      def.accessor->DeleteReference(owner_, def.ID, static_cast<int>(k), target);
      return;
    }
  }
}

void ParamBlock2::HearTargetChanged(ReferenceTarget* target) {
  // A controller or a value of ours changed: that parameter is the news.
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    const auto& entries = values_[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].ref == target) {
        lastId_ = desc_->IndextoID(j);
        lastTab_ = static_cast<int>(k);
        return;
      }
    }
  }
}

ReferenceTarget* ParamBlock2::Clone(RemapDir& remap) {
  auto* copy = new ParamBlock2(desc_, nullptr);
  remap.AddEntry(this, copy);
  copy->values_ = values_;
  for (std::size_t j = 0; j < copy->values_.size(); ++j)
    for (PBEntry& e : copy->values_[j]) {
      e.ref = nullptr;
      if (e.Wide().bm) e.WritableWide().bm = std::shared_ptr<const PBBitmap>(e.Wide().bm->Clone());
    }
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    if (!HasSlot(j)) continue;
    const bool isNode = BaseParamType(desc_->GetParamDefByIndex(j).type) == TYPE_INODE;
    const auto& entries = values_[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < entries.size(); ++k) {
      ReferenceTarget* target = entries[k].ref;
      if (!target) continue;
      // Nodes belong to the scene: a copied block points at the same node.
      // Anything that cannot be copied is shared as well.
      ReferenceTarget* cloned = isNode ? target : remap.CloneRef(target);
      copy->ReplaceReference(copy->SlotOf(j, static_cast<int>(k)), cloned ? cloned : target);
    }
  }
  BaseClone(this, copy, remap);
  return copy;
}

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner) {
  return new ParamBlock2(pdesc, owner);
}

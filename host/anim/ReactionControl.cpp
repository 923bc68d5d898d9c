/*
 * Computes a controller's value from the value of another controller, by interpolating in a table
 * of reactions. A ReactionControl owns no data itself: reference 0 is a ReactionDriver, which in
 * turn refers to the driving controller, and reference 1 is a ReactionSet with the table. GetValue
 * reads the driver at t, passes the result to Interpolate and turns the four floats into the type
 * its superclass calls for. Edits to the table build a complete new vector, record old and new
 * while the hold is on, and go through ReactionSet::Store, which tells the dependents.
 */
#include "ReactionControl.h"

#include "ScaleValue.h"
#include "StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

#include <algorithm>
#include <bit>

// What sets one reaction class apart from another. The superclass also decides which type GetValue
// writes through its void pointer.
struct ReactionKind {
  Class_ID classId;
  SClass_ID superClass;
  const MCHAR* name;
};

namespace {

constexpr Class_ID kDriverClass{0x48535461, 0x00000001};
constexpr Class_ID kSetClass{0x48535462, 0x00000001};
constexpr USHORT kCountChunk = 0x0100;
constexpr USHORT kReactionsChunk = 0x0110;
using ReactionsRestore = StateRestore<ReactionSet, std::vector<ReactionSet::Reaction>>;
// Reactions are written as they lie in memory: five little-endian floats.
static_assert(sizeof(ReactionSet::Reaction) == 5 * sizeof(float));
static_assert(std::endian::native == std::endian::little);

// Controllers and class descriptors point into this table, and Copy compares those pointers, so
// each kind must have just one entry here. A new entry also needs a descriptor in kRegistered and,
// for another value type, a case in GetValue.
constexpr ReactionKind kKinds[] = {
    {{0x717D7D1F, 0x124C173B}, CTRL_FLOAT_CLASS_ID, L"Float_Reaction"},
    {{0x19080908, 0x3B617839}, CTRL_POINT3_CLASS_ID, L"Point3_Reaction"},
    {{0x7AC5CAE4, 0x904A56B3}, CTRL_POSITION_CLASS_ID, L"Position_Reaction"},
    {{0x2A8734EB, 0x57F47DA6}, CTRL_ROTATION_CLASS_ID, L"Rotation_Reaction"},
    {{0x13C4451C, 0x2CCB3388}, CTRL_SCALE_CLASS_ID, L"Scale_Reaction"},
};

class ReactionClassDesc : public ClassDesc2 {
public:
  explicit ReactionClassDesc(const ReactionKind& kind) : kind_(kind) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new ReactionControl(kind_, !loading)); }
  const MCHAR* ClassName() override { return kind_.name; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return kind_.superClass; }
  Class_ID ClassID() override { return kind_.classId; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const ReactionKind& kind_;
};

// The reaction's parts, made only with their controller.
template <class Part>
class ReactionPartClassDesc : public ClassDesc2 {
public:
  ReactionPartClassDesc(const MCHAR* name, SClass_ID superClass, Class_ID id)
      : name_(name), superClass_(superClass), id_(id) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return static_cast<Animatable*>(new Part); }
  const MCHAR* ClassName() override { return name_; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return superClass_; }
  Class_ID ClassID() override { return id_; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const MCHAR* name_;
  SClass_ID superClass_;
  Class_ID id_;
};

// AddClass stands on the left of && so that it runs even after an earlier class has failed; the
// other way round, one failure would skip the rest. The descriptors are static because the
// directory is given their addresses.
[[maybe_unused]] const bool kRegistered = [] {
  static ReactionClassDesc descs[] = {ReactionClassDesc(kKinds[0]), ReactionClassDesc(kKinds[1]),
                                      ReactionClassDesc(kKinds[2]), ReactionClassDesc(kKinds[3]),
                                      ReactionClassDesc(kKinds[4])};
  static ReactionPartClassDesc<ReactionDriver> driverDesc(L"ReactionDriver", REF_TARGET_CLASS_ID, kDriverClass);
  static ReactionPartClassDesc<ReactionSet> setDesc(L"ReactionSet", CTRL_FLOAT_CLASS_ID, kSetClass);
  bool ok = true;
  std::wstring whyNot;
  for (ReactionClassDesc& desc : descs) ok = GetClassDirectory().AddClass(&desc, whyNot) && ok;
  ok = GetClassDirectory().AddClass(&driverDesc, whyNot) && ok;
  return GetClassDirectory().AddClass(&setDesc, whyNot) && ok;
}();

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

// The components at driver value d: linear between the reactions around d.
std::array<float, 4> Interpolate(std::vector<ReactionSet::Reaction> reactions, float d) {
  // The vector is a copy, so sorting leaves the set in the order that SetReaction's indices count.
  // A stable sort keeps reactions with equal driver values in the order they were added.
  std::stable_sort(reactions.begin(), reactions.end(),
                   [](const auto& a, const auto& b) { return a.driverValue < b.driverValue; });
  // Below the first reaction the value is held, not extrapolated, and the last return does the
  // same above the last one. The list must not be empty, which GetValue checks before the call.
  if (d <= reactions.front().driverValue) return reactions.front().value;
  for (std::size_t i = 1; i < reactions.size(); ++i) {
    const auto& lo = reactions[i - 1];
    const auto& hi = reactions[i];
    // The first reaction at or above d ends the search. With equal driver values the table makes a
    // step: for 0 to 1, 10 to 2 and 10 to 7, d = 10 gives 2, while anything above 10 gives 7.
    if (d > hi.driverValue) continue;
    const float span = hi.driverValue - lo.driverValue;
    // With reactions 10 to 0 and 20 to 5, d = 14 gives u = 4 / 10 = 0.4 and a value of 0 + 0.4 * 5
    // = 2.
    const float u = span > 0.0f ? (d - lo.driverValue) / span : 1.0f;
    std::array<float, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) out[k] = lo.value[k] + u * (hi.value[k] - lo.value[k]);
    return out;
  }
  return reactions.back().value;
}

} // namespace

Class_ID ReactionDriver::ClassID() { return kDriverClass; }

ReferenceTarget* ReactionDriver::Clone(RemapDir& remap) {
  auto* copy = new ReactionDriver;
  remap.AddEntry(this, copy);
  // The driver is another object's animatable: the copy follows the same.
  if (driver_) copy->ReplaceReference(0, driver_);
  BaseClone(this, copy, remap);
  return copy;
}

Class_ID ReactionSet::ClassID() { return kSetClass; }

// Edits, Copy and the undo records share this one way in, so dependents hear of each such change.
// Clone and Load fill reactions_ directly and send no message.
void ReactionSet::Store(std::vector<Reaction> reactions) {
  reactions_ = std::move(reactions);
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

void ReactionSet::AddReaction(const Reaction& reaction) {
  // A full set drops the new reaction without an error, which keeps the count within what Load
  // accepts.
  if (static_cast<int>(reactions_.size()) >= kMaxReactions) return;
  std::vector<Reaction> next = reactions_;
  next.push_back(reaction);
  // The record must be made before Store, which replaces reactions_ and moves next away.
  if (theHold.Holding()) theHold.Put(new ReactionsRestore(this, reactions_, next, &ReactionSet::Store, L"Reactions"));
  Store(std::move(next));
}

BOOL ReactionSet::SetReaction(int index, const Reaction& reaction) {
  if (index < 0 || index >= static_cast<int>(reactions_.size())) return FALSE;
  std::vector<Reaction> next = reactions_;
  next[static_cast<std::size_t>(index)] = reaction;
  if (theHold.Holding()) theHold.Put(new ReactionsRestore(this, reactions_, next, &ReactionSet::Store, L"Reactions"));
  Store(std::move(next));
  return TRUE;
}

void ReactionSet::Copy(Control* from) {
  // A null or any other kind of controller fails the cast and changes nothing.
  auto* other = dynamic_cast<ReactionSet*>(from);
  if (!other || other == this) return;
  if (theHold.Holding())
    theHold.Put(new ReactionsRestore(this, reactions_, other->reactions_, &ReactionSet::Store, L"Reactions"));
  Store(other->reactions_);
}

ReferenceTarget* ReactionSet::Clone(RemapDir& remap) {
  auto* copy = new ReactionSet;
  copy->reactions_ = reactions_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ReactionSet::Save(ISave* isave) {
  ULONG nb = 0;
  const int count = static_cast<int>(reactions_.size());
  isave->BeginChunk(kCountChunk);
  IOResult res = isave->Write(&count, sizeof count, &nb);
  isave->EndChunk();
  // An empty set writes only its count; Load then finds zero reactions for a count of zero and
  // succeeds.
  if (res != IO_OK || count == 0) return res;
  isave->BeginChunk(kReactionsChunk);
  res = isave->Write(reactions_.data(), static_cast<ULONG>(sizeof(Reaction) * reactions_.size()), &nb);
  isave->EndChunk();
  return res;
}

// Reads into a local list and hands it over at the very end, so a failed load leaves the reactions
// held before as they were.
IOResult ReactionSet::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  int count = 0;
  std::vector<Reaction> reactions;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      res = iload->Read(&count, sizeof count, &nb);
      // The range is checked before the count is used as a size: a negative one would turn into a
      // huge unsigned number.
      if (res == IO_OK && (count < 0 || count > kMaxReactions)) res = IO_ERROR;
    } else if (iload->CurChunkID() == kReactionsChunk) {
      // The count comes first; the chunk must hold exactly that many.
      if (iload->CurChunkLength() != sizeof(Reaction) * static_cast<std::size_t>(count)) res = IO_ERROR;
      // For a count of 3 the chunk must be 3 * 20 = 60 bytes long. After a mismatch the list is
      // emptied and the error returned just below.
      reactions.resize(res == IO_OK ? static_cast<std::size_t>(count) : 0);
      if (res == IO_OK && count > 0)
        res = iload->Read(reactions.data(), static_cast<ULONG>(sizeof(Reaction) * reactions.size()), &nb);
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  if (res != IO_END) return res;
  // A count whose reactions are missing, or a later count that differs, is
  // a damaged file: no reactions are made up for it.
  if (reactions.size() != static_cast<std::size_t>(count)) return IO_ERROR;
  reactions_ = std::move(reactions);
  return IO_OK;
}

// The kind is kept by address, so it must outlive the controller; the entries of kKinds do.
ReactionControl::ReactionControl(const ReactionKind& kind, bool withDefaults) : kind_(&kind) {
  if (!withDefaults) return;
  ReplaceReference(0, new ReactionDriver);
  ReplaceReference(1, new ReactionSet);
}

Class_ID ReactionControl::ClassID() { return kind_->classId; }
SClass_ID ReactionControl::SuperClassID() { return kind_->superClass; }
void ReactionControl::GetClassName(MSTR& s, bool /*localized*/) { s = kind_->name; }

// Takes any target without a check, so the readers test the type: GetReactions by a cast, GetValue
// by the driver's superclass.
void ReactionControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) holder_ = rtarg;
  else if (i == 1) set_ = rtarg;
}

ReferenceTarget* ReactionControl::GetDriver() { return holder_ ? holder_->GetReference(0) : nullptr; }

// Changes the holder's reference, not one of this controller's own, so without a holder there is
// nowhere to put the driver. The driver's type is not checked here: GetValue ignores one that is
// not a float controller.
BOOL ReactionControl::SetDriver(ReferenceTarget* driver) {
  if (!holder_) return FALSE;
  return holder_->ReplaceReference(0, driver) == REF_SUCCEED ? TRUE : FALSE;
}

ReactionSet* ReactionControl::GetReactions() { return dynamic_cast<ReactionSet*>(set_); }

void ReactionControl::Copy(Control* from) {
  auto* other = dynamic_cast<ReactionControl*>(from);
  // Kinds must match because the same four floats mean different things in each, such as a
  // quaternion in one and a scale in another.
  if (!other || other == this || other->kind_ != kind_) return;
  SetDriver(other->GetDriver());
  // The driver is shared with the other controller, but the reactions are copied, so later edits
  // to one table leave the other alone.
  if (ReactionSet* mine = GetReactions()) mine->Copy(other->GetReactions());
}

void ReactionControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  std::array<float, 4> v{0.0f, 0.0f, 0.0f, 1.0f};
  bool any = false;
  if (ReactionSet* set = GetReactions(); set && !set->Reactions().empty()) {
    // Without a float driver the table is read at driver value 0. The driver gets the caller's
    // valid, as the result holds only as long as the driver's value does; with no reactions valid
    // is left untouched.
    float d = 0.0f;
    Control* driver = AsControl(GetDriver());
    if (driver && driver->SuperClassID() == CTRL_FLOAT_CLASS_ID) driver->GetValue(t, &d, valid, CTRL_ABSOLUTE);
    v = Interpolate(set->Reactions(), d);
    any = true;
  }
  const bool relative = method == CTRL_RELATIVE;
  switch (kind_->superClass) {
  case CTRL_FLOAT_CLASS_ID: {
    float& out = *static_cast<float*>(val);
    // Relative adds to the incoming value; with no reactions that leaves it unchanged, and an
    // absolute read gives 0.
    out = (relative ? out : 0.0f) + (any ? v[0] : 0.0f);
    return;
  }
  case CTRL_ROTATION_CLASS_ID: {
    // Mixing quaternions component by component shortens them: halfway between (0,0,0,1) and
    // (0,0,1,0) lies (0,0,0.5,0.5), of length about 0.71, so the result is brought back to unit
    // length.
    const Quat q = any ? Quat(v[0], v[1], v[2], v[3]).Normalize() : Quat();
    Quat& out = *static_cast<Quat*>(val);
    out = relative ? q * out : q;
    return;
  }
  case CTRL_SCALE_CLASS_ID: {
    const Point3 s = any ? Point3(v[0], v[1], v[2]) : Point3(1.0f, 1.0f, 1.0f);
    ScaleValue& out = *static_cast<ScaleValue*>(val);
    // Relative multiplies axis by axis and keeps the incoming q: a factor of 2 on an incoming 3
    // gives 6. This is why the value without reactions is 1 and not 0.
    out = relative ? ScaleValue(Point3(s.x * out.s.x, s.y * out.s.y, s.z * out.s.z), out.q) : ScaleValue(s);
    return;
  }
  // Point3 and position reactions both land here, as both write a Point3.
  default: {
    const Point3 p = any ? Point3(v[0], v[1], v[2]) : Point3();
    Point3& out = *static_cast<Point3*>(val);
    out = relative ? out + p : p;
  }
  }
}

ReferenceTarget* ReactionControl::Clone(RemapDir& remap) {
  auto* copy = new ReactionControl(*kind_, false);
  // Entered before the parts are cloned, so that a reference back to this controller can find the
  // copy. The holder is cloned, but its own Clone keeps the same driver, so the copy reacts to the
  // same controller with its own table.
  remap.AddEntry(this, copy);
  if (holder_) copy->ReplaceReference(0, remap.CloneRef(holder_));
  if (set_) copy->ReplaceReference(1, remap.CloneRef(set_));
  BaseClone(this, copy, remap);
  return copy;
}

/*
 * Combines three angle controllers into one rotation, turning the axes in a chosen order. A read
 * goes down through the references: GetValue asks each angle's controller for a float, then
 * multiplies the three axis rotations in the sequence order_ selects. SetOrder changes the order
 * through StoreOrder, which tells the dependents, while Clone and Load write order_ directly. A
 * descriptor registers the class during static initialization.
 */
#include "EulerControl.h"

#include "KeyControl.h"
#include "StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "undo/Hold.h"

namespace {

constexpr USHORT kOrderChunk = 0x0100;
constexpr const MCHAR* kAngleName[3] = {L"X Rotation", L"Y Rotation", L"Z Rotation"};
// The axes of each order, the one that turns first first.
constexpr int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

class EulerControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // With two base classes the address depends on the base, so the cast settles that the void
  // pointer is an Animatable's.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new EulerControl(!loading)); }
  const MCHAR* ClassName() override { return L"Euler_XYZ"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CTRL_ROTATION_CLASS_ID; }
  Class_ID ClassID() override { return EULER_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static EulerControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

const Point3 kAxis[3] = {Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f), Point3(0.0f, 0.0f, 1.0f)};

} // namespace

EulerControl::EulerControl(bool withDefaults) {
  // Clone and creation for loading pass false: their angles arrive as references afterwards, so
  // defaults made here would be thrown away.
  if (!withDefaults) return;
  for (int i = 0; i < 3; ++i) ReplaceReference(i, NewLinearFloat());
}

void EulerControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Euler_XYZ"); }

void* EulerControl::GetInterface(ULONG id) {
  if (id == EULER_CONTROL_INTERFACE) return static_cast<IEulerControl*>(this);
  return Control::GetInterface(id);
}

void EulerControl::SetOrder(int order) {
  if (order == order_) return;
  if (theHold.Holding())
    theHold.Put(new StateRestore<EulerControl, int>(this, order_, order, &EulerControl::StoreOrder, L"Euler axis order"));
  StoreOrder(order);
}

void EulerControl::StoreOrder(int order) {
  // The order is stored before the messages go out, so a dependent that reads the value in answer
  // to them gets the new rotation.
  order_ = order;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

void EulerControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < 3) angles_[i] = rtarg;
}

MSTR EulerControl::SubAnimName(int i, bool /*localized*/) { return i >= 0 && i < 3 ? MSTR::Static(kAngleName[i]) : MSTR(); }

void EulerControl::Copy(Control* from) {
  auto* other = dynamic_cast<EulerControl*>(from);
  if (!other || other == this) return;
  for (int i = 0; i < 3; ++i)
    if (Control* mine = AsControl(angles_[i]), *theirs = AsControl(other->angles_[i]); mine && theirs)
      mine->Copy(theirs);
  SetOrder(other->order_);
}

void EulerControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  float angle[3] = {0.0f, 0.0f, 0.0f};
  // All three controllers get the same valid, so each can narrow it in turn. An empty slot counts
  // as angle 0.
  for (int i = 0; i < 3; ++i)
    if (Control* c = AsControl(angles_[i])) c->GetValue(t, &angle[i], valid, CTRL_ABSOLUTE);
  // An order of 0x105 keeps 5 and gives {2, 1, 0}, so Z turns first; 7 is past the table and falls
  // back to row 0, XYZ.
  const int(&axes)[3] = kAxes[(order_ & 0xFF) < 6 ? (order_ & 0xFF) : 0];
  Quat q;
  // Each further axis multiplies from the left, so the first one listed turns first: order 4 gives
  // Y * (X * Z). The angles are looked up by axis, not by turn.
  for (int axis : axes) q = Quat::FromAngleAxis(angle[axis], kAxis[axis]) * q;
  Quat& out = *static_cast<Quat*>(val);
  out = method == CTRL_RELATIVE ? q * out : q;
}

void EulerControl::SetValue(TimeValue, void*, int, GetSetMethod) {}

RefResult EulerControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  // An angle's change is this rotation's change: it passes on.
  return REF_SUCCEED;
}

ReferenceTarget* EulerControl::Clone(RemapDir& remap) {
  auto* copy = new EulerControl(false);
  remap.AddEntry(this, copy);
  copy->order_ = order_;
  for (int i = 0; i < 3; ++i)
    if (angles_[i]) copy->ReplaceReference(i, remap.CloneRef(angles_[i]));
  BaseClone(this, copy, remap);
  return copy;
}

IOResult EulerControl::Save(ISave* isave) {
  ULONG nb = 0;
  isave->BeginChunk(kOrderChunk);
  // The whole number is written, bits above the low 8 included, and EndChunk runs even when the
  // write fails, so the chunk is closed either way.
  const IOResult res = isave->Write(&order_, sizeof order_, &nb);
  isave->EndChunk();
  return res;
}

IOResult EulerControl::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  // A chunk with another id is closed unread. Without an order chunk order_ keeps its value, and
  // IO_END is the normal way out.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kOrderChunk) res = iload->Read(&order_, sizeof order_, &nb);
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

/*
 * Builds a local matrix from a position, a rotation and a scale controller, and takes a matrix
 * apart again to set them. GetValue, SetValue and Copy reach the parts through Sub, which passes
 * over a slot that is empty or holds the wrong kind. Setting a part, by its own setter or by
 * AssignController, ends in SetSub, which does the checks, the undo notices and the messages to
 * dependents. kRegistered enters the class in the class directory during static initialization.
 */
#include "PRSControl.h"

#include "KeyControl.h"
#include "NoticeRestore.h"
#include "RotationMath.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

namespace {

// Both tables are indexed by reference number, so they must keep the order POS_REF, ROT_REF,
// SCL_REF.
constexpr SClass_ID kSubClass[3] = {CTRL_POSITION_CLASS_ID, CTRL_ROTATION_CLASS_ID, CTRL_SCALE_CLASS_ID};
constexpr const MCHAR* kSubName[3] = {L"Position", L"Rotation", L"Scale"};

class PRSControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  // The cast fixes which base pointer the void* holds: whoever takes it must cast it back to
  // Animatable*.
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new PRSControl(!loading)); }
  const MCHAR* ClassName() override { return L"Position_Rotation_Scale"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"prs"; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static PRSControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

} // namespace

PRSControl::PRSControl(bool withDefaults) {
  if (!withDefaults) return;
  ReplaceReference(POS_REF, NewLinearPosition());
  ReplaceReference(ROT_REF, NewLinearRotation());
  ReplaceReference(SCL_REF, NewLinearScale());
}

void PRSControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Position_Rotation_Scale"); }

Control* PRSControl::Sub(int i) {
  // A file may store any target in a part's slot: only a controller of the
  // part's kind, as SetSub takes, is asked for the part's value.
  Control* c = i >= 0 && i < 3 ? AsControl(subs_[i]) : nullptr;
  return c && c->SuperClassID() == kSubClass[i] ? c : nullptr;
}

void PRSControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < 3) subs_[i] = rtarg;
}

// A null, an index outside 0 to 2 or a controller of another superclass is refused before anything
// changes. The controller already in the slot counts as success, with no record and no message.
BOOL PRSControl::SetSub(int i, Control* c) {
  if (i < 0 || i >= 3 || !c || c->SuperClassID() != kSubClass[i]) return FALSE;
  if (subs_[i] == c) return TRUE;
  // On undo the records run backwards, so this first one speaks last, when the old controller is
  // back in its slot.
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, true));
  if (ReplaceReference(i, c) != REF_SUCCEED) return FALSE;
  if (theHold.Holding()) theHold.Put(new NoticeRestore(this, false));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
  return TRUE;
}

BOOL PRSControl::AssignController(Animatable* control, int subAnim) {
  Control* c = control ? static_cast<Control*>(control->GetInterface(I_CONTROL)) : nullptr;
  return c ? SetSub(subAnim, c) : FALSE;
}

MSTR PRSControl::SubAnimName(int i, bool /*localized*/) { return i >= 0 && i < 3 ? MSTR::Static(kSubName[i]) : MSTR(); }

void PRSControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Point3 pos;
  Quat rot;
  ScaleValue scale;
  // Parts are read as absolute even in a relative call, since the incoming matrix is applied once,
  // to the composed result. A part that Sub passes over keeps its default-constructed value.
  if (Control* c = Sub(POS_REF)) c->GetValue(t, &pos, valid, CTRL_ABSOLUTE);
  if (Control* c = Sub(ROT_REF)) c->GetValue(t, &rot, valid, CTRL_ABSOLUTE);
  if (Control* c = Sub(SCL_REF)) c->GetValue(t, &scale, valid, CTRL_ABSOLUTE);
  Matrix3 local = ComposeMatrix(pos, rot, scale.s);
  Matrix3& out = *static_cast<Matrix3*>(val);
  out = method == CTRL_RELATIVE ? local * out : local;
}

void PRSControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  Matrix3 next = *static_cast<const Matrix3*>(val);
  // A relative set is first turned into an absolute one. With a local move of (10,0,0) and an
  // incoming move of (0,5,0), both unrotated and unscaled, the product moves by (10,5,0), which
  // the position controller then gets.
  if (method == CTRL_RELATIVE) {
    Matrix3 local;
    Interval valid = FOREVER;
    GetValue(t, &local, valid, CTRL_ABSOLUTE);
    next = local * next;
  }
  Point3 pos;
  Quat rot;
  Point3 s;
  DecomposeMatrix(next, pos, rot, s);
  ScaleValue scale(s);
  if (Control* c = Sub(POS_REF)) c->SetValue(t, &pos, commit, CTRL_ABSOLUTE);
  if (Control* c = Sub(ROT_REF)) c->SetValue(t, &rot, commit, CTRL_ABSOLUTE);
  if (Control* c = Sub(SCL_REF)) c->SetValue(t, &scale, commit, CTRL_ABSOLUTE);
}

void PRSControl::Copy(Control* from) {
  if (!from || from == this || from->SuperClassID() != CTRL_MATRIX3_CLASS_ID) return;
  if (from->ClassID() == PRS_CONTROL_CLASS_ID) {
    Control* theirs[3] = {from->GetPositionController(), from->GetRotationController(), from->GetScaleController()};
    for (int i = 0; i < 3; ++i)
      if (Control* mine = Sub(i); mine && theirs[i]) mine->Copy(theirs[i]);
    return;
  }
  const TimeValue t = GetCOREInterface()->GetTime();
  Matrix3 value;
  Interval valid = FOREVER;
  from->GetValue(t, &value, valid, CTRL_ABSOLUTE);
  SetValue(t, &value, 1, CTRL_ABSOLUTE);
}

RefResult PRSControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  // A sub-controller's change is this transform's change: it passes on.
  return REF_SUCCEED;
}

ReferenceTarget* PRSControl::Clone(RemapDir& remap) {
  auto* copy = new PRSControl(false);
  // Entered before the parts are cloned, so that a reference from below back to this controller
  // can find the copy. The loop clones the raw slots, so a target that Sub passes over is kept
  // too.
  remap.AddEntry(this, copy);
  for (int i = 0; i < 3; ++i)
    if (subs_[i]) copy->ReplaceReference(i, remap.CloneRef(subs_[i]));
  BaseClone(this, copy, remap);
  return copy;
}

/*
 * Produces a node transform whose place comes from a position controller and whose rotation is
 * computed on each read so that the node faces a target node. GetValue finds the eye point and
 * hands it to Aim with the target's position; SetValue stores only a position, since the rotation
 * is never kept. Target and position controller are both references, so changes in either reach
 * NotifyRefChanged, which filters the target's messages.
 */
#include "LookAtControl.h"

#include "KeyControl.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <cmath>

namespace {

class LookAtControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new LookAtControl(!loading)); }
  const MCHAR* ClassName() override { return L"LookAt"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"lookAt"; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LOOKAT_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static LookAtControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

Control* AsControl(ReferenceTarget* t) { return t ? static_cast<Control*>(t->GetInterface(I_CONTROL)) : nullptr; }

// The rotation rows of a frame at eye whose -Z axis points at at.
void Aim(Matrix3& tm, const Point3& eye, const Point3& at) {
  const Point3 back = (eye - at).Normalize();
  // When eye and target coincide there is no direction to face, so tm keeps the rotation it came
  // with.
  if (back.Length() == 0.0f) return;
  Point3 up(0.0f, 0.0f, 1.0f);
  // Looking straight up or down: world Y takes the place of the up axis.
  if (std::fabs(back.z) > 0.9999f) up = Point3(0.0f, 1.0f, 0.0f);
  // Both factors of y are unit length and perpendicular, so y needs no normalising. From eye (0,
  // -10, 0) to the origin, back is (0, -1, 0), x is (1, 0, 0) and y is (0, 0, 1), so -Z points
  // along +Y. The matrix is replaced whole, which drops any parent rotation or scale.
  const Point3 x = CrossProd(up, back).Normalize();
  const Point3 y = CrossProd(back, x);
  tm = Matrix3(x, y, back, eye);
}

} // namespace

LookAtControl::LookAtControl(bool withDefaults) {
  if (withDefaults) ReplaceReference(POS_REF, NewLinearPosition());
}

void LookAtControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"LookAt"); }

INode* LookAtControl::GetTarget() { return dynamic_cast<INode*>(target_); }

void LookAtControl::SetTarget(INode* target) {
  ReplaceReference(TARGET_REF, target);
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

Control* LookAtControl::GetPositionController() { return AsControl(position_); }

BOOL LookAtControl::SetPositionController(Control* c) {
  if (!c || c->SuperClassID() != CTRL_POSITION_CLASS_ID) return FALSE;
  if (ReplaceReference(POS_REF, c) != REF_SUCCEED) return FALSE;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  return TRUE;
}

void LookAtControl::Copy(Control* from) {
  if (!from || from == this || from->SuperClassID() != CTRL_MATRIX3_CLASS_ID) return;
  if (auto* other = dynamic_cast<LookAtControl*>(from)) {
    SetTarget(other->GetTarget());
    // The position is copied into this object's own controller, so the two nodes do not end up
    // sharing one.
    if (Control* mine = GetPositionController(); mine && other->GetPositionController())
      mine->Copy(other->GetPositionController());
    return;
  }
  const TimeValue t = GetCOREInterface()->GetTime();
  Matrix3 value(1);
  Interval valid = FOREVER;
  from->GetValue(t, &value, valid, CTRL_ABSOLUTE);
  // Only the translation of the sampled matrix takes effect, because SetValue ignores its rotation
  // and scale.
  SetValue(t, &value, 1, CTRL_ABSOLUTE);
}

void LookAtControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Point3 pos(0.0f, 0.0f, 0.0f);
  if (Control* c = GetPositionController()) c->GetValue(t, &pos, valid, CTRL_ABSOLUTE);
  Matrix3& out = *static_cast<Matrix3*>(val);
  // In relative mode val arrives holding the parent's transform, which carries the position into
  // world space: a parent moved by (10, 0, 0) turns position (1, 2, 3) into eye (11, 2, 3).
  // Without a target the parent's rotation stays in the result.
  Matrix3 tm = method == CTRL_RELATIVE ? out : Matrix3(1);
  const Point3 eye = tm.PointTransform(pos);
  tm.SetTrans(eye);
  if (INode* target = GetTarget()) Aim(tm, eye, target->GetNodeTM(t, &valid).GetTrans());
  out = tm;
}

void LookAtControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  const Matrix3& given = *static_cast<const Matrix3*>(val);
  Point3 pos = given.GetTrans();
  if (method == CTRL_RELATIVE) {
    Point3 current(0.0f, 0.0f, 0.0f);
    Interval valid = FOREVER;
    if (Control* c = GetPositionController()) c->GetValue(t, &current, valid, CTRL_ABSOLUTE);
    // A relative matrix is applied to the stored position: a move by (5, 0, 0) on a current (1, 0,
    // 0) stores (6, 0, 0).
    pos = given.PointTransform(current);
  }
  if (Control* c = GetPositionController()) c->SetValue(t, &pos, commit, CTRL_ABSOLUTE);
}

Animatable* LookAtControl::SubAnim(int i) { return i == 0 ? position_ : nullptr; }

MSTR LookAtControl::SubAnimName(int i, bool /*localized*/) { return i == 0 ? MSTR::Static(L"Position") : MSTR(); }

RefTargetHandle LookAtControl::GetReference(int i) {
  if (i == TARGET_REF) return target_;
  return i == POS_REF ? position_ : nullptr;
}

void LookAtControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == TARGET_REF) target_ = rtarg;
  else if (i == POS_REF) position_ = rtarg;
}

RefResult LookAtControl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                          BOOL) {
  // The target's move is a change of where this node looks; its other news
  // (a rename, a material) are none of the looking node's business.
  if (hTarget && hTarget == target_) {
    if (message != REFMSG_CHANGE || !(partID & PART_TM)) return REF_STOP;
    // partID is passed by reference, so narrowing it here means that dependents hear of a
    // transform change only, whatever else the target reported.
    partID = PART_TM;
  }
  return REF_SUCCEED;
}

ReferenceTarget* LookAtControl::Clone(RemapDir& remap) {
  auto* copy = new LookAtControl(false);
  remap.AddEntry(this, copy);
  // The target is a node: the copy looks at the node's copy when the node is
  // cloned in the same operation, else at the same node.
  if (ReferenceTarget* target = target_) {
    copy->ReplaceReference(TARGET_REF, target);
    // Whether the target has a copy is known only after the whole cloning operation, so the swap
    // waits until then. It is skipped if the copy has been given another target meanwhile. The
    // lambda holds remap by reference, so it must run while remap is alive.
    remap.AddPostPatchProc([copy, target, &remap] {
      if (ReferenceTarget* twin = remap.FindMapping(target); twin && copy->GetReference(TARGET_REF) == target)
        copy->ReplaceReference(TARGET_REF, twin);
    });
  }
  if (position_) copy->ReplaceReference(POS_REF, remap.CloneRef(position_));
  BaseClone(this, copy, remap);
  return copy;
}

/*
 * Registers four constraint classes from one table and implements the controller they share, which
 * picks its behaviour at run time from the table row it points to. Targets live in a vector of
 * reference slots whose size is also the target count. AppendTarget and DeleteTarget change slots
 * and count together and record the count for undo, and Copy works through them. GetValue keeps no
 * cached result but reads the targets' node transforms on each call. Loading takes two steps: Load
 * makes empty slots, and the references fill them later.
 */
#include "ConstraintControl.h"

#include "RotationMath.h"
#include "StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/INode.h"
#include "undo/Hold.h"

#include <algorithm>

// One row describes one constraint class. Controllers and class descriptors refer to their row
// instead of copying it, so a row has to outlive them.
struct ConstraintKind {
  Class_ID classId;
  SClass_ID superClass;
  const MCHAR* name;
  Interface_ID interfaceId;
};

namespace {

constexpr USHORT kCountChunk = 0x0100;

// The number of target slots; the slots' contents are the reference
// system's own undo records: an append puts the count's record before its
// reference change, a deletion after its own.
using CountRestore = StateRestore<ConstraintControl, int>;

// Copy compares row addresses, so a kind must have exactly one row. A row added here also needs
// its own entry in descs below.
constexpr ConstraintKind kKinds[] = {
    {PATH_CONSTRAINT_CLASS_ID, CTRL_POSITION_CLASS_ID, L"Path_Constraint", PATH_CONSTRAINT_INTERFACE},
    {POSITION_CONSTRAINT_CLASS_ID, CTRL_POSITION_CLASS_ID, L"Position_Constraint", POSITION_CONSTRAINT_INTERFACE},
    {ORIENTATION_CONSTRAINT_CLASS_ID, CTRL_ROTATION_CLASS_ID, L"Orientation_Constraint",
     ORIENTATION_CONSTRAINT_INTERFACE},
    {LOOKAT_CONSTRAINT_CLASS_ID, CTRL_ROTATION_CLASS_ID, L"LookAt_Constraint", LOOKAT_CONSTRAINT_INTERFACE},
};

class ConstraintClassDesc : public ClassDesc2 {
public:
  explicit ConstraintClassDesc(const ConstraintKind& kind) : kind_(kind) {}
  int IsPublic() override { return 1; }
  // The result travels as void*, so the cast fixes which base the address belongs to: the class
  // has two bases, and Construct casts the pointer back to Animatable*.
  void* Create(BOOL) override { return static_cast<Animatable*>(new ConstraintControl(kind_)); }
  const MCHAR* ClassName() override { return kind_.name; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return kind_.superClass; }
  Class_ID ClassID() override { return kind_.classId; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const ConstraintKind& kind_;
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static because the directory receives the descriptors' addresses, which must stay valid after
  // this lambda returns.
  static ConstraintClassDesc descs[] = {ConstraintClassDesc(kKinds[0]), ConstraintClassDesc(kKinds[1]),
                                        ConstraintClassDesc(kKinds[2]), ConstraintClassDesc(kKinds[3])};
  bool ok = true;
  for (ConstraintClassDesc& desc : descs) {
    std::wstring whyNot;
    // AddClass stands before ok, so one refusal does not keep the remaining classes from being
    // added.
    ok = GetClassDirectory().AddClass(&desc, whyNot) && ok;
  }
  return ok;
}();

void Tell(ReferenceTarget* target) {
  target->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  target->NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

} // namespace

ConstraintControl::ConstraintControl(const ConstraintKind& kind) : kind_(&kind) {}

Class_ID ConstraintControl::ClassID() { return kind_->classId; }
SClass_ID ConstraintControl::SuperClassID() { return kind_->superClass; }
void ConstraintControl::GetClassName(MSTR& s, bool /*localized*/) { s = kind_->name; }
Interface_ID ConstraintControl::GetID() { return kind_->interfaceId; }

BaseInterface* ConstraintControl::GetInterface(Interface_ID id) {
  if (id == kind_->interfaceId) return static_cast<IConstraintTargets*>(this);
  return Control::GetInterface(id);
}

INode* ConstraintControl::GetNode(int index) {
  // An empty slot gives null as well, since dynamic_cast of a null pointer is null.
  return index >= 0 && index < GetNumTargets() ? dynamic_cast<INode*>(targets_[static_cast<std::size_t>(index)])
                                               : nullptr;
}

RefTargetHandle ConstraintControl::GetReference(int i) {
  return i >= 0 && i < GetNumTargets() ? targets_[static_cast<std::size_t>(i)] : nullptr;
}

void ConstraintControl::SetReference(int i, RefTargetHandle rtarg) {
  // An index without a slot is ignored, so a slot must exist before its reference is set.
  if (i >= 0 && i < GetNumTargets()) targets_[static_cast<std::size_t>(i)] = rtarg;
}

// Serves DeleteTarget and, through CountRestore, undo and redo. Shrinking merely drops the last
// pointers, so a slot must be emptied through ReplaceReference before it goes.
void ConstraintControl::StoreCount(int count) {
  targets_.resize(static_cast<std::size_t>(count), nullptr);
  Tell(this);
}

BOOL ConstraintControl::AppendTarget(INode* target) {
  const int n = GetNumTargets();
  // The limit keeps the count within what Load accepts. The LeadsTo test keeps the references from
  // running in a circle.
  if (!target || n >= kMaxTargets || target->TestAFlag(A_IS_DELETED) || target->LeadsTo(this)) return FALSE;
  // Before the reference change, so that an undo empties the slot before it
  // goes and a redo makes the slot before it is filled again.
  if (theHold.Holding())
    theHold.Put(new CountRestore(this, n, n + 1, &ConstraintControl::StoreCount, L"Constraint targets"));
  // With push_back instead of StoreCount, Tell runs only after the slot is filled.
  targets_.push_back(nullptr);
  ReplaceReference(n, target);
  Tell(this);
  return TRUE;
}

BOOL ConstraintControl::DeleteTarget(int index) {
  const int n = GetNumTargets();
  if (index < 0 || index >= n) return FALSE;
  // Closes the gap by moving later targets down one slot. With n = 4 and index = 1, slot 1 takes
  // slot 2's target and slot 2 takes slot 3's; slot 3 is then emptied and dropped.
  for (int i = index; i + 1 < n; ++i) ReplaceReference(i, targets_[static_cast<std::size_t>(i + 1)]);
  ReplaceReference(n - 1, nullptr);
  // After the reference changes: an undo makes the slot again before they
  // are put back.
  if (theHold.Holding())
    theHold.Put(new CountRestore(this, n, n - 1, &ConstraintControl::StoreCount, L"Constraint targets"));
  StoreCount(n - 1);
  return TRUE;
}

void ConstraintControl::Copy(Control* from) {
  auto* other = dynamic_cast<ConstraintControl*>(from);
  // Kinds match by row address. A controller of another kind, or this one itself, leaves the
  // targets as they are; without the self test the loop below would empty the source.
  if (!other || other == this || other->kind_ != kind_) return;
  while (GetNumTargets() > 0) DeleteTarget(GetNumTargets() - 1);
  // Empty slots are skipped, so the copied list can be shorter than the source's.
  for (int i = 0; i < other->GetNumTargets(); ++i)
    if (INode* node = other->GetNode(i)) AppendTarget(node);
}

void ConstraintControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  if (kind_->superClass == CTRL_POSITION_CLASS_ID) {
    Point3 sum;
    int used = 0;
    const int n = kind_->classId == PATH_CONSTRAINT_CLASS_ID ? std::min(GetNumTargets(), 1) : GetNumTargets();
    for (int i = 0; i < n; ++i)
      if (INode* node = GetNode(i)) {
        sum = sum + node->GetNodeTM(t, &valid).GetTrans();
        ++used;
      }
    // Only filled slots count: targets at x = 2 and x = 6 beside an empty slot give 8 / 2 = 4. The
    // test on used avoids dividing by zero.
    const Point3 p = used ? sum / static_cast<float>(used) : Point3();
    Point3& out = *static_cast<Point3*>(val);
    out = method == CTRL_RELATIVE ? out + p : p;
    return;
  }
  Quat q;
  // Only slot 0 matters here; if it is empty, q keeps its default and valid is not narrowed.
  if (INode* node = GetNode(0)) {
    Point3 pos;
    Point3 scale;
    DecomposeMatrix(node->GetNodeTM(t, &valid), pos, q, scale);
  }
  Quat& out = *static_cast<Quat*>(val);
  out = method == CTRL_RELATIVE ? q * out : q;
}

RefResult ConstraintControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  // A target's move is this value's change: it passes on. A deleted target's
  // slot is emptied by the host and counts no more.
  return REF_SUCCEED;
}

ReferenceTarget* ConstraintControl::Clone(RemapDir& remap) {
  auto* copy = new ConstraintControl(*kind_);
  remap.AddEntry(this, copy);
  // Targets are scene nodes: the copy follows the same ones.
  copy->targets_.resize(targets_.size(), nullptr);
  // Empty slots stay empty in the copy, so each target keeps its index.
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i]) copy->ReplaceReference(static_cast<int>(i), targets_[i]);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ConstraintControl::Save(ISave* isave) {
  ULONG nb = 0;
  const int count = GetNumTargets();
  isave->BeginChunk(kCountChunk);
  const IOResult res = isave->Write(&count, sizeof count, &nb);
  isave->EndChunk();
  return res;
}

IOResult ConstraintControl::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      int count = 0;
      res = iload->Read(&count, sizeof count, &nb);
      // Checked before the slots are allocated, so a damaged count cannot ask for a huge or
      // negative size; 0 and 4096 both pass.
      if (res == IO_OK && (count < 0 || count > kMaxTargets)) res = IO_ERROR;
      // The slots; the file's references fill them afterwards.
      if (res == IO_OK) targets_.assign(static_cast<std::size_t>(count), nullptr);
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // IO_END is how the loop normally finishes, so it counts as success. Chunks with other ids are
  // opened and closed unread.
  return res == IO_END ? IO_OK : res;
}

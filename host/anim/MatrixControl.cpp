#include "MatrixControl.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <bit>

namespace {

// The matrix is written as it lies in memory: twelve floats and the flags
// word, which is the file's little-endian layout on the hosts we build for.
static_assert(std::endian::native == std::endian::little);
constexpr USHORT kMatrixChunk = 0x0100;

class MatrixControlClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return new MatrixControl(); }
  const MCHAR* ClassName() override { return L"MatrixControl"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return MATRIX_CONTROL_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// The host's own classes are in the class directory from the moment the
// host library is loaded, before any plug-in.
[[maybe_unused]] const bool kRegistered = [] {
  static MatrixControlClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

// Puts a MatrixControl's local transform back on undo and forward on redo.
// The controller is named by its handle: once it is gone the record does
// nothing.
class MatrixControlRestore : public RestoreObj {
public:
  MatrixControlRestore(MatrixControl* ctrl, const Matrix3& before)
      : ctrl_(Animatable::GetHandleByAnim(ctrl)), undo_(before) {}

  void Restore(int isUndo) override {
    MatrixControl* ctrl = Live();
    if (!ctrl) return;
    if (isUndo) redo_ = ctrl->local_;
    ctrl->Store(undo_);
  }
  void Redo() override {
    if (MatrixControl* ctrl = Live()) ctrl->Store(redo_);
  }
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"MatrixControl value"); }

private:
  MatrixControl* Live() const { return static_cast<MatrixControl*>(Animatable::GetAnimByHandle(ctrl_)); }

  AnimHandle ctrl_;
  Matrix3 undo_;
  Matrix3 redo_;
};

MatrixControl::MatrixControl(const Matrix3& local) : local_(local) {}

void MatrixControl::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"MatrixControl"); }

void MatrixControl::Copy(Control* from) {
  if (!from || from == this) return;
  // Another kind of transform controller gives its value at the scene's time.
  const TimeValue t = GetCOREInterface()->GetTime();
  Matrix3 value;
  Interval valid = FOREVER;
  from->GetValue(t, &value, valid, CTRL_ABSOLUTE);
  SetValue(t, &value, 1, CTRL_ABSOLUTE);
}

void MatrixControl::GetValue(TimeValue /*t*/, void* val, Interval& /*valid*/, GetSetMethod method) {
  Matrix3& out = *static_cast<Matrix3*>(val);
  out = method == CTRL_RELATIVE ? local_ * out : local_;
}

void MatrixControl::SetValue(TimeValue /*t*/, void* val, int /*commit*/, GetSetMethod method) {
  const Matrix3& in = *static_cast<const Matrix3*>(val);
  const Matrix3 next = method == CTRL_RELATIVE ? local_ * in : in;
  if (next == local_) return;
  if (theHold.Holding()) theHold.Put(new MatrixControlRestore(this, local_));
  Store(next);
}

void MatrixControl::Store(const Matrix3& local) {
  local_ = local;
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

RefResult MatrixControl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

ReferenceTarget* MatrixControl::Clone(RemapDir& remap) {
  auto* copy = new MatrixControl(local_);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult MatrixControl::Save(ISave* isave) {
  isave->BeginChunk(kMatrixChunk);
  ULONG nb = 0;
  const IOResult res = isave->Write(&local_, sizeof local_, &nb);
  isave->EndChunk();
  return res;
}

IOResult MatrixControl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kMatrixChunk) {
      Matrix3 value;
      ULONG nb = 0;
      res = iload->Read(&value, sizeof value, &nb);
      if (res != IO_OK) return res;
      local_ = value;
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

/*
 * Keeps the matrix of one rig controller and carries it over to the controller that replaces it.
 * SetAnim and Collect read the matrix from the bound controller, and a difference seen by Collect
 * sets changed_. That flag decides in Override whether the kept matrix is written to the new
 * controller or replaced by the controller's own. Both ways of binding end in RebindCATParent,
 * which may run the rig record's Override before its own turn. Save and Load carry the matrix and
 * the flag together.
 */
#include "handlers/rigs/RefAnimCATCtrl.h"

#include "anim/Control.h"
#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/rigs/CATCalls.h"
#include "handlers/rigs/IsCATControl.h"
#include "handlers/rigs/RefAnimCAT.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "noderef/RefNode.h"
#include "scene/INode.h"
#include "util/OperationState.h"
#include "util/ValueCompare.h"

#include <bit>
#include <new>

namespace {

class RefAnimCATCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCATCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAT_CTRL, L"RefAnimCATCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimCATCtrl::kClassID) {}
  // The pointer leaves as void*, so it is converted to Animatable* first. A failed allocation
  // gives null instead of an exception.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCATCtrl()); }
};

constexpr FunctionID kGetMatrix = 8;
constexpr FunctionID kSetMatrix = 9;

// The matrix is written as it lies in memory: twelve floats and the flags
// word, which is the file's little-endian layout.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(Matrix3) == 52);

} // namespace

MSTR& RefAnimCATCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAT_CTRL); }

Matrix3 RefAnimCATCtrl::ReadMatrix(Animatable* ctrl) {
  FPValue v;
  Matrix3 m(1);
  if (CallCAT(ctrl, CAT_MATRIX_INTERFACE_ID, kGetMatrix, v)) ResultMatrix(v, m);
  return m;
}

void RefAnimCATCtrl::WriteMatrix(Animatable* ctrl, const Matrix3& m) {
  FPValue arg;
  arg.LoadMatrix3(m);
  CallCAT(ctrl, CAT_MATRIX_INTERFACE_ID, kSetMatrix, {arg});
}

void RefAnimCATCtrl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  // Asks the base class what is bound now; with nothing bound, the last matrix is kept.
  if (ReferenceTarget* ctrl = GetAnim()) {
    matrix_ = ReadMatrix(ctrl);
    RebindCATParent();
  }
}

void RefAnimCATCtrl::Collect(Animatable*) {
  ReferenceTarget* ctrl = GetAnim();
  if (!ctrl) return;
  const Matrix3 before = matrix_;
  matrix_ = ReadMatrix(ctrl);
  // The matrix above is refreshed even when the flag is already set, so Override writes back the
  // latest position and not the first changed one.
  if (changed_ || EqualMatrices(before, matrix_)) return;
  changed_ = TRUE;
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
}

RefResult RefAnimCATCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  try {
    if (GetOperationState() == Idle && !IsHoldRestoring() && hTarget && hTarget == GetAnim() &&
        (message == REFMSG_CHANGE || message == REFMSG_SUBANIM_STRUCTURE_CHANGED) && !TestFlag(Modified))
      SetFlag(Modified, TRUE, TRUE);
  } catch (const MAXException& e) {
    // Exceptions end here, so that none passes into the code that sends the notification.
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimCATCtrl::Override(Animatable* root) {
  auto* node = root && root->SuperClassID() == BASENODE_CLASS_ID ? dynamic_cast<INode*>(root) : nullptr;
  Control* ctrl = node ? node->GetTMController() : nullptr;
  if (!ctrl || !IsCATControl(ctrl)) return;
  if (changed_) WriteMatrix(ctrl, matrix_);
  else matrix_ = ReadMatrix(ctrl);
  // The base version is called on purpose: this class's SetAnim would read the matrix again and
  // call RebindCATParent a second time.
  RefAnim::SetAnim(ctrl);
  RebindCATParent();
}

void RefAnimCATCtrl::RebindCATParent() {
  FPValue v;
  CallCAT(GetAnim(), CAT_CONTROL_INTERFACE_ID, kGetCATParentNode, v);
  INode* parent = ResultNode(v);
  // A parent node that already has a RefNode needs no early re-apply.
  if (!parent || FindRefNode(parent)) return;
  KelvaronsHelper* helper = GetHelper();
  const WStr name(parent->GetName());
  Tab<RefAnimCAT*>& list = GetRefAnimCATList();
  for (int i = 0; i < list.Count(); ++i) {
    RefNode* owner = list[i]->GetRefNode();
    // The name alone is not enough, since two references may hold rigs of the same name; the
    // helper must match too.
    if (!owner || owner->GetOwner() != helper || WStr(owner->GetName().data()) != name) continue;
    list[i]->Override(parent);
    return;
  }
}

ReferenceTarget* RefAnimCATCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCATCtrl;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult RefAnimCATCtrl::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  ULONG nb = 0;
  const int changed = changed_;
  isave->BeginChunk(kMatrixChunk);
  res = isave->Write(&matrix_, sizeof(Matrix3), &nb);
  if (res == IO_OK) res = isave->Write(&changed, sizeof(changed), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimCATCtrl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kMatrixChunk: {
      Matrix3 m;
      int changed = 0;
      res = iload->Read(&m, sizeof(Matrix3), &nb);
      if (res == IO_OK) res = iload->Read(&changed, sizeof(changed), &nb);
      // Both values are assigned together once both reads succeed, so a matrix is not paired with
      // a flag from elsewhere.
      if (res == IO_OK) {
        matrix_ = m;
        changed_ = changed;
      }
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ClassDesc2* GetRefAnimCATCtrlDesc() {
  static RefAnimCATCtrlClassDesc desc;
  return &desc;
}

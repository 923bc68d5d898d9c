#include "handlers/rigs/RefAnimBipCtrl.h"

#include "anim/Control.h"
#include "anim/RotationMath.h"
#include "entry/KelvaronsClassDesc.h"
#include "anim/KeyCount.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipedNodes.h"
#include "handlers/rigs/RefAnimBip.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/BipMaster.h"
#include "scene/INode.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimBipCtrlClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBipCtrlClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BIP_CTRL, L"RefAnimBipCtrl", REFANIM_SUPER_CLASS_ID,
                           RefAnimBipCtrl::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBipCtrl()); }
};

// Within this after the hemisphere fix a rotation is the one kept.
constexpr float kSameRotation = 0.01f;

bool HasKeys(Animatable* control) { return control && GetKeyCount(control) != 0; }

} // namespace

RefAnimBipCtrl::~RefAnimBipCtrl() { DeleteAllRefsFromMe(); }

MSTR& RefAnimBipCtrl::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BIP_CTRL); }

RefTargetHandle RefAnimBipCtrl::GetReference(int i) {
  if (i == 0) return RefAnim::GetReference(0);
  return i == 1 ? rigRecord_ : nullptr;
}

void RefAnimBipCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) RefAnim::SetReference(0, rtarg);
  else if (i == 1) rigRecord_ = rtarg;
}

void RefAnimBipCtrl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  RegisterWithHelper();
  INode* node = GetNode();
  if (!node) {
    localRotation_ = Quat();
    localPosition_ = Point3();
    return;
  }
  if (IBipMaster* master = GetBipMaster(anim)) {
    int id = 0, link = 0;
    isProp_ = master->GetIdLink(node, id, link) && id >= BIP_PROP1 && link == 0 ? 1 : 0;
  }
  if (TestFlag(Modified)) {
    // The kept rotation is the user's; a position the file did not hold is
    // taken as the scene has it now.
    if (!positionStored_) {
      localPosition_ = GetBipedLocalPosition(node);
      positionStored_ = 1;
    }
    return;
  }
  localRotation_ = GetBipedLocalRotation(node);
  localPosition_ = GetBipedLocalPosition(node);
}

void RefAnimBipCtrl::Collect(Animatable*) {
  INode* node = GetNode();
  if (!GetAnim() || !node) return;
  if (TestFlag(Modified)) {
    localRotation_ = GetBipedLocalRotation(node);
    localPosition_ = GetBipedLocalPosition(node);
    return;
  }
  if (HasKeys(GetAnim())) return;
  Quat r = GetBipedLocalRotation(node);
  MakeClosest(r, localRotation_);
  if (!localRotation_.Equals(r, kSameRotation)) {
    SetFlag(Modified, TRUE, TRUE);
    localRotation_ = r;
  }
  const Point3 p = GetBipedLocalPosition(node);
  if (!(p == localPosition_)) {
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
    localPosition_ = p;
  }
}

RefResult RefAnimBipCtrl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message,
                                           BOOL) {
  try {
    if (GetOperationState() != Idle || IsHoldRestoring() || message != REFMSG_CHANGE) return REF_STOP;
    if (partID == PART_BIP_MIXER)
      if (auto* rig = dynamic_cast<RefAnimBip*>(rigRecord_)) rig->FlagModified();
    if (Animatable* control = GetAnim()) {
      const bool keyless = GetKeyCount(control) <= 0;
      if (keyless != (TestFlag(Modified) != 0)) SetFlag(Modified, keyless ? TRUE : FALSE, TRUE);
    }
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimBipCtrl::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->ClassID() != Class_ID(0x9154, 0))
    return;
  ReferenceTarget* control = AsRefTarget(found);
  if (!control) return;
  SetAnim(control);
  SetPathByNumber(used, FALSE);
}

void RefAnimBipCtrl::PostOverride() {
  IBipMaster* master = GetBipMaster(GetAnim());
  INode* body = master ? master->GetNode(BIP_BODY, 0) : nullptr;
  Control* bodyControl = body ? body->GetTMController() : nullptr;
  RefAnim* rig = nullptr;
  if (bodyControl) {
    Tab<RefAnim*> records;
    FindRefAnimsOf(bodyControl, records);
    for (int i = 0; i < records.Count() && !rig; ++i)
      if (records[i] && records[i]->ClassID() == RefAnimBip::kClassID) rig = records[i];
  }
  if (!rig) {
    if (rigRecord_) DeleteReference(1);
    return;
  }
  ReplaceReference(1, rig);
  if (!TestFlag(Modified)) return;
  if (HasKeys(GetAnim())) {
    SetFlag(Modified, FALSE, TRUE);
    return;
  }
  INode* node = GetNode();
  if (!node) return;
  SetBipedLocalRotation(node, localRotation_);
  if (isProp_) SetBipedLocalPosition(node, localPosition_);
}

IOResult RefAnimBipCtrl::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  ULONG nb = 0;
  if (res == IO_OK) {
    const float rotation[4] = {localRotation_.x, localRotation_.y, localRotation_.z, localRotation_.w};
    isave->BeginChunk(kRotationChunk);
    res = isave->Write(rotation, sizeof rotation, &nb);
    isave->EndChunk();
  }
  if (res == IO_OK) {
    const float position[3] = {localPosition_.x, localPosition_.y, localPosition_.z};
    isave->BeginChunk(kPositionChunk);
    res = isave->Write(position, sizeof position, &nb);
    isave->EndChunk();
  }
  return res;
}

IOResult RefAnimBipCtrl::Load(ILoad* iload) {
  positionStored_ = 0;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kRotationChunk: {
      float v[4];
      res = iload->Read(v, sizeof v, &nb);
      if (res == IO_OK) localRotation_ = Quat(v[0], v[1], v[2], v[3]);
      break;
    }
    case kPositionChunk: {
      float v[3];
      res = iload->Read(v, sizeof v, &nb);
      if (res == IO_OK) {
        localPosition_ = Point3(v[0], v[1], v[2]);
        positionStored_ = 1;
      }
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimBipCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBipCtrl();
  BaseClone(this, copy, remap);
  copy->localRotation_ = localRotation_;
  copy->localPosition_ = localPosition_;
  return copy;
}

ClassDesc2* GetRefAnimBipCtrlDesc() {
  static RefAnimBipCtrlClassDesc desc;
  return &desc;
}

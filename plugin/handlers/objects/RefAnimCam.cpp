/*
 * Keeps a user's camera edits as a small difference against a snapshot. Setting reference 0 reads
 * the switches into values_, and each later change message compares the camera with those bits and
 * marks the ones that moved in mask_. Override finds the reloaded camera by path, writes only the
 * masked bits onto it, points the viewports at it and then binds it. One table of switches drives
 * reading, comparing and writing, so the three cannot disagree about a bit.
 */
#include "handlers/objects/RefAnimCam.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "handlers/objects/LookThroughViews.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/CameraObject.h"
#include "records/FlagBits.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimCamClassDesc : public KelvaronsClassDesc {
public:
  RefAnimCamClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CAM, L"RefAnimCam", REFANIM_SUPER_CLASS_ID, RefAnimCam::kClassID) {}
  // The cast to Animatable comes before the conversion to void*, because a base class pointer may
  // differ from the object's own address. A failed allocation gives null.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCam()); }
};

// The host's standard camera, free or targeted: the only cameras whose
// switches are kept.
CameraObject* StandardCamera(Animatable* anim) {
  // Null, other classes and failed casts all give null, which callers take as "no switches to
  // handle".
  if (!anim || anim->SuperClassID() != CAMERA_CLASS_ID) return nullptr;
  const Class_ID id = anim->ClassID();
  if (id != Class_ID(0x1001, 0) && id != Class_ID(0x1002, 0)) return nullptr;
  return dynamic_cast<CameraObject*>(anim);
}

// Each switch's reader and (for all but the type) writer, in bit order.
struct CameraSwitch {
  BYTE bit;
  BOOL (*get)(CameraObject&);
  void (*set)(CameraObject&, BOOL);
};

// Every entry needs its own bit, since masks and values are single bytes that are also saved. The
// order is also the order of writing: projection first, then type.
constexpr CameraSwitch kSwitches[] = {
    {RefAnimCam::Ortho, [](CameraObject& c) { return c.IsOrtho(); }, [](CameraObject& c, BOOL on) { c.SetOrtho(on); }},
    {RefAnimCam::Targeted, [](CameraObject& c) { return c.Type() == 1 ? TRUE : FALSE; },
     [](CameraObject& c, BOOL on) { c.SetType(on ? 1 : 0); }},
    {RefAnimCam::ConeDisplay, [](CameraObject& c) { return c.GetConeState(); },
     [](CameraObject& c, BOOL on) { c.SetConeState(on); }},
    {RefAnimCam::HorizonDisplay, [](CameraObject& c) { return c.GetHorzLineState(); },
     [](CameraObject& c, BOOL on) { c.SetHorzLineState(on); }},
    {RefAnimCam::RangeDisplay, [](CameraObject& c) { return c.GetEnvDisplay(); },
     [](CameraObject& c, BOOL on) { c.SetEnvDisplay(on, TRUE); }},
    {RefAnimCam::ManualClip, [](CameraObject& c) { return c.GetManualClip(); },
     [](CameraObject& c, BOOL on) { c.SetManualClip(on); }},
};

} // namespace

// An orthographic camera with manual clipping and nothing else on gives 0x01 | 0x20 = 0x21. A
// camera that is not standard gives 0, the same as one with every switch off; standard_ tells the
// two apart.
BYTE RefAnimCam::ReadSettings(Animatable* anim) {
  BYTE bits = 0;
  if (CameraObject* camera = StandardCamera(anim))
    for (const CameraSwitch& s : kSwitches)
      if (s.get(*camera)) bits = static_cast<BYTE>(bits | s.bit);
  return bits;
}

void RefAnimCam::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Clearing the reference keeps the last flag, values and target name.
  if (i != 0 || !rtarg) return;
  standard_ = StandardCamera(rtarg) ? 1 : 0;
  // Replaces all value bits but leaves mask_ alone. Kept values must therefore be written to a new
  // camera before it is bound, or they would be lost to that camera's own.
  if (standard_) values_ = ReadSettings(rtarg);
  UpdateTargetName();
}

void RefAnimCam::UpdateTargetName() {
  // Cleared first, so a camera without a node or target ends with no name.
  targetName_.reset();
  if (INode* target = LookAtTargetOf(CarryingNode(*this))) targetName_ = TargetNameOf(target);
}

RefResult RefAnimCam::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  try {
    // Changes made while an operation runs are not user edits and must not be learnt as overrides.
    if (GetOperationState() != Idle || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // Undo and redo only refresh the name; comparing here would learn the restored state as a new
    // edit.
    if (IsHoldRestoring()) {
      UpdateTargetName();
      return REF_STOP;
    }
    if (message != REFMSG_CHANGE) return REF_STOP;
    if (standard_ && partID == kCameraSettingsPart) CompareSettings(hTarget);
    // Runs for every change message, whatever its part and also for cameras that are not standard.
    TrackTarget(*this, targetName_);
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

void RefAnimCam::CompareSettings(Animatable* anim) {
  CameraObject* camera = StandardCamera(anim);
  if (!camera) return;
  for (const CameraSwitch& s : kSwitches) {
    // Reduced to a bool, as a getter may return any nonzero value for on.
    const bool now = s.get(*camera) != FALSE;
    if (now == ((values_ & s.bit) != 0)) continue;
    // Only the type's change can be undone out of the record.
    const int hold = s.bit == Targeted ? TRUE : FALSE;
    // With mask 0x00 and values 0x01, switching the cone on gives mask 0x04 and values 0x05.
    // Switching it off again gives values 0x01, but the mask stays 0x04: the switch remains
    // overridden with its old value.
    if (!(mask_ & s.bit)) SetFlagBits8(this, &mask_, s.bit, TRUE, hold);
    SetFlagBits8(this, &values_, s.bit, now ? TRUE : FALSE, hold);
    if (!TestFlag(Modified)) SetFlag(Modified, TRUE, hold);
  }
}

void RefAnimCam::WriteSettings(Animatable* anim) {
  CameraObject* camera = StandardCamera(anim);
  if (!camera) return;
  for (const CameraSwitch& s : kSwitches) {
    // Switches the user never changed keep what the reloaded file says.
    if (!(mask_ & s.bit)) continue;
    const BOOL kept = (values_ & s.bit) != 0 ? TRUE : FALSE;
    // The projection is always written; the others only where they differ.
    if (s.bit == Ortho || (s.get(*camera) != FALSE) != (kept != FALSE)) s.set(*camera, kept);
  }
}

void RefAnimCam::Collect(Animatable* root) {
  RefAnim::Collect(root);
  CollectViewports(*this, viewports_, ViewKind::Camera);
}

void RefAnimCam::Override(Animatable* root) {
  // A replaced camera is handled by the base alone; no switches or viewports are applied.
  if (TestFlag(Replaced)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  // Any camera class passes, because viewports are followed for cameras without switches too. On
  // failure the record keeps its current binding and path.
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found ||
      found->SuperClassID() != CAMERA_CLASS_ID)
    return;
  auto* camera = dynamic_cast<ReferenceTarget*>(found);
  if (!camera) return;
  if (TestFlag(Modified)) {
    // The host gives a camera made targeted a new target node. The camera's
    // local target, if the user kept one, is a node of the reference and
    // comes back with it, and the node's look-at with its own record: a
    // target made for the type written now would be one more, left over.
    INode* node = NodeCarrying(*this, camera);
    // Must be read before the write: only a target that differs from this one is deleted, so a
    // target the node already had survives.
    INode* before = LookAtTargetOf(node);
    WriteSettings(camera);
    INode* made = LookAtTargetOf(node);
    if (made && made != before && made->IsInScene()) GetCOREInterface()->DeleteNode(made);
    ApplyViewports(*this, viewports_, ViewKind::Camera, camera);
  }
  // Unmodified records are bound to the fresh camera too, so they go on following it.
  RefAnim::SetAnim(camera);
  SetPathByNumber(used, FALSE);
}

IOResult RefAnimCam::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  ULONG nb = 0;
  // Mask first, then values; Load relies on this order.
  const BYTE settings[2] = {mask_, values_};
  isave->BeginChunk(kSettingsChunk);
  res = isave->Write(settings, sizeof(settings), &nb);
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(kViewportChunk);
  res = isave->Write(&viewports_, sizeof(viewports_), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimCam::Load(ILoad* iload) {
  targetName_.reset();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kSettingsChunk: {
      BYTE settings[2] = {0, 0};
      res = iload->Read(settings, sizeof(settings), &nb);
      // A failed read leaves both fields as they were.
      if (res == IO_OK) {
        mask_ = settings[0];
        values_ = settings[1];
      }
      break;
    }
    case kViewportChunk: res = iload->Read(&viewports_, sizeof(viewports_), &nb); break;
    // Unknown chunks are passed over by the CloseChunk below.
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  // Running out of chunks is the normal end of the loop.
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimCam::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCam;
  BaseClone(this, copy, remap);
  // Assigned after BaseClone, so the kept bits win over any read when the copy received its
  // reference.
  copy->mask_ = mask_;
  copy->values_ = values_;
  return copy;
}

MSTR& RefAnimCam::GetInfo(MSTR& text) {
  RefAnim::GetInfo(text);
  text.AppendFormat(L"\nOverride Mask: 0x%02X\nValues: 0x%02X\nViewports: 0x%X\nTarget: %s", mask_, values_,
                    viewports_, targetName_ ? targetName_->data() : L"none");
  return text;
}

MSTR& RefAnimCam::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CAM); }

ClassDesc2* GetRefAnimCamDesc() {
  static RefAnimCamClassDesc desc;
  return &desc;
}

/*
 * Watches a biped's body controller and turns its change messages into flags and stored state that
 * are cloned and saved with the scene. A change of the rig's animation data raises Modified, while
 * a change of the controller itself goes through the figure mode, root key and mixer checks, which
 * steer Toggled. Collect reads both flags: Toggled makes it capture the root pose, Modified the
 * rig's files. In the scene file each byte buffer follows its size, and loading depends on that
 * order.
 */
#include "handlers/rigs/RefAnimBip.h"

#include "entry/KelvaronsClassDesc.h"
#include "anim/KeyCount.h"
#include "entry/Resources.h"
#include "handlers/rigs/BipCallbacks.h"
#include "handlers/rigs/BipedNodes.h"
#include "helper/KelvaronsHelper.h"
#include "helper/MergeReferenceFile.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "plugins/BipMaster.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"
#include "util/Settings.h"
#include "win/UIService.h"
#include "win/WinUser.h"

#include <cstring>
#include <new>

namespace {

class RefAnimBipClassDesc : public KelvaronsClassDesc {
public:
  RefAnimBipClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_BIP, L"RefAnimBip", REFANIM_SUPER_CLASS_ID, RefAnimBip::kClassID) {}
  // The host gets a void pointer and takes it for an Animatable, so the conversion has to happen
  // before the type is lost.
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimBip()); }
};

// A buffer of exactly the data chunk's length, which must be the size read
// before: a size the chunk does not hold is a broken file.
IOResult ReadBytes(ILoad* iload, int size, std::unique_ptr<BYTE[]>& data) {
  data.reset();
  // The sign is tested first because a negative size would turn into a huge unsigned one. A stored
  // size of 4096 against a chunk of 4000 bytes ends in IO_ERROR before anything is allocated.
  if (size < 0 || static_cast<unsigned long long>(size) != iload->CurChunkLength()) return IO_ERROR;
  if (size == 0) return IO_OK;
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<std::size_t>(size)]);
  if (!bytes) return IO_ERROR;
  ULONG nb = 0;
  const IOResult res = iload->Read(bytes.get(), static_cast<ULONG>(size), &nb);
  // The buffer is handed over only after a good read, so a failed one leaves data null.
  if (res == IO_OK) data = std::move(bytes);
  return res;
}

std::unique_ptr<BYTE[]> CopyBytes(const std::unique_ptr<BYTE[]>& from, int size) {
  if (!from || size <= 0) return nullptr;
  std::unique_ptr<BYTE[]> copy(new BYTE[static_cast<std::size_t>(size)]);
  std::memcpy(copy.get(), from.get(), static_cast<std::size_t>(size));
  return copy;
}

} // namespace

// The references are dropped here, while this class's GetReference and SetReference still answer;
// in the base destructor the overrides would no longer be reached.
RefAnimBip::~RefAnimBip() { DeleteAllRefsFromMe(); }

MSTR& RefAnimBip::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_BIP); }

RefTargetHandle RefAnimBip::GetReference(int i) {
  if (i == 0) return RefAnim::GetReference(0);
  if (i == 1) return controlData_;
  // Index 2 maps to kept_[0] and index 6 to kept_[4]; anything outside 0 to 6 gives null.
  if (i >= kFirstKeptRef && i < NumRefs()) return kept_[i - kFirstKeptRef];
  return nullptr;
}

void RefAnimBip::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) RefAnim::SetReference(0, rtarg);
  else if (i == 1) controlData_ = rtarg;
  else if (i >= kFirstKeptRef && i < NumRefs()) kept_[i - kFirstKeptRef] = rtarg;
}

BOOL RefAnimBip::CanTransferReference(int i) {
  if (i <= 0) return RefAnim::CanTransferReference(i);
  return i == 1 ? FALSE : TRUE;
}

BOOL RefAnimBip::IsRealDependency(ReferenceTarget* target) {
  return target != GetReference(0) && target != GetReference(1) ? TRUE : FALSE;
}

void RefAnimBip::SetFlag(int mask, BOOL on, BOOL undoable) {
  if (mask == LocDep) return;
  RefAnim::SetFlag(mask, on, undoable);
}

void RefAnimBip::FlagModified() {
  // The test keeps a run of change messages from putting a new undo entry on the hold for each
  // one.
  if (!TestFlag(Modified)) SetFlag(Modified, TRUE, TRUE);
}

void RefAnimBip::SetAnim(ReferenceTarget* anim) {
  if (anim) {
    IBipMaster* master = GetBipMaster(anim);
    if (master && (master->GetActiveModes() & BMODE_FIGURE)) master->EndModes(BMODE_FIGURE, FALSE);
    ReplaceReference(1, anim->NumRefs() > 0 ? anim->GetReference(0) : nullptr);
    // The mode is sampled after figure mode has ended, so CheckMixer later compares with the state
    // the rig was left in.
    if (master) mixerMode_ = master->GetActiveModes() & BMODE_MIXER;
  }
  RefAnim::SetAnim(anim);
}

RefResult RefAnimBip::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  try {
    // Changes made by the plug-in's own operations or by undo and redo are not user edits, and
    // reacting to them would mark the record falsely.
    if (GetOperationState() != Idle || IsHoldRestoring() || message != REFMSG_CHANGE || !hTarget) return REF_STOP;
    if (hTarget == controlData_) {
      FlagModified();
      return REF_STOP;
    }
    if (hTarget != GetAnim()) return REF_STOP;
    IBipMaster* master = GetBipMaster(hTarget);
    // A guard that answers true has already left figure mode, and the key and mixer checks still
    // run.
    if (master && (master->GetActiveModes() & BMODE_FIGURE) && !GuardFigureMode(master)) return REF_STOP;
    CheckRootKeys();
    // This runs after CheckRootKeys, which may just have cleared Toggled for a fully keyed root;
    // with the mixer on, CheckMixer sets it again.
    if (partID == PART_BIP_MIXER && master) CheckMixer(master);
  } catch (const MAXException& e) {
    // Exceptions are written out and stop here, so none travels into the host's notification loop.
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

bool RefAnimBip::GuardFigureMode(IBipMaster* master) {
  // Only a reference in the scene itself refuses figure mode; one inside an
  // external scene is not the user's to edit here, and its message is left
  // alone.
  KelvaronsHelper* helper = GetHelper();
  INode* root = helper ? GetObjectRootNode(helper) : nullptr;
  if (!root || root != GetCOREInterface()->GetRootNode()) return false;
  master->EndModes(BMODE_FIGURE, FALSE);
  // The mode has been left by now, whether or not a dialog may be shown.
  if (CanShowDialogs())
    MessageBoxW(UIService::Get().GetMainWindow(), L"External Reference Biped cannot be edited in figure mode.",
                L"Biped Message", MB_OK | MB_ICONWARNING);
  // The rig may enter figure mode again while the edit finishes: leave it
  // once more after the next redraw.
  RegisterBipFigCallback(GetAnim());
  return true;
}

// Needs a bound controller, which NotifyRefChanged ensures by matching the sender against GetAnim.
// The root counts as keyed only when all three tracks have keys: counts of 4, 4 and 0 set Toggled,
// and a first key on the third track clears it. With a track missing the flag stays as it is.
void RefAnimBip::CheckRootKeys() {
  Animatable* control = GetAnim();
  Animatable* tracks[3] = {control->SubAnim(0), control->SubAnim(1), control->SubAnim(2)};
  if (!tracks[0] || !tracks[1] || !tracks[2]) return;
  const bool keyed = GetKeyCount(tracks[0]) > 0 && GetKeyCount(tracks[1]) > 0 && GetKeyCount(tracks[2]) > 0;
  if (keyed && TestFlag(Toggled)) SetFlag(Toggled, FALSE, TRUE);
  else if (!keyed && !TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
}

// Switching the mixer on or off sets Toggled, and so does any change while it is on. mixerChanged_
// is raised only while it is on and is not lowered here, so switching off leaves it at 1.
void RefAnimBip::CheckMixer(IBipMaster* master) {
  const int mode = master->GetActiveModes() & BMODE_MIXER;
  if (mode != mixerMode_) {
    if (!TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
    mixerMode_ = mode;
  }
  if (mode != 0) {
    if (!TestFlag(Toggled)) SetFlag(Toggled, TRUE, TRUE);
    mixerChanged_ = 1;
  }
}

ReferenceTarget* RefAnimBip::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBip();
  BaseClone(this, copy, remap);
  for (int i = 0; i < kNumKeptParts; ++i)
    if (kept_[i]) copy->ReplaceReference(kFirstKeptRef + i, kept_[i]);
  copy->bipData_ = CopyBytes(bipData_, bipDataSize_);
  // The size follows the copied buffer, so the copy cannot claim bytes it lacks.
  copy->bipDataSize_ = copy->bipData_ ? bipDataSize_ : 0;
  copy->mixerData_ = CopyBytes(mixerData_, mixerDataSize_);
  copy->mixerDataSize_ = copy->mixerData_ ? mixerDataSize_ : 0;
  copy->layerValue_ = layerValue_;
  copy->bipOptionA_ = bipOptionA_;
  copy->bipOptionB_ = bipOptionB_;
  copy->rootPosition_ = rootPosition_;
  copy->rootRotation_ = rootRotation_;
  copy->mixerChanged_ = mixerChanged_;
  copy->mixerMode_ = mixerMode_;
  return copy;
}

IOResult RefAnimBip::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  // The size must be written before its bytes, since ReadBytes checks the data chunk's length
  // against the size already loaded.
  if (res == IO_OK) res = WriteInts(isave, kBipDataSizeChunk, {bipDataSize_});
  if (res == IO_OK) res = WriteBytes(isave, kBipDataChunk, bipData_.get(), static_cast<ULONG>(bipDataSize_));
  if (res == IO_OK) res = WriteInts(isave, kLayerChunk, {layerValue_});
  if (res == IO_OK) res = WriteInts(isave, kOptionsChunk, {bipOptionA_, bipOptionB_});
  if (res == IO_OK) {
    ULONG nb = 0;
    // Position x, y, z, then rotation x, y, z, w; LoadChunks takes the seven floats apart in the
    // same order.
    const float root[7] = {rootPosition_.x, rootPosition_.y, rootPosition_.z, rootRotation_.x,
                           rootRotation_.y, rootRotation_.z, rootRotation_.w};
    isave->BeginChunk(kRootChunk);
    res = isave->Write(root, sizeof root, &nb);
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInts(isave, kMixerStateChunk, {mixerChanged_, mixerMode_, mixerDataSize_});
  if (res == IO_OK) res = WriteBytes(isave, kMixerDataChunk, mixerData_.get(), static_cast<ULONG>(mixerDataSize_));
  return res;
}

IOResult RefAnimBip::Load(ILoad* iload) {
  const IOResult res = LoadChunks(iload);
  if (res != IO_OK) {
    // The load may have stopped between a size and its bytes, so both buffers and sizes go back to
    // empty together.
    ReleaseBuffers();
    return res;
  }
  // A size without its data keeps no bytes.
  if (!bipData_) bipDataSize_ = 0;
  if (!mixerData_) mixerDataSize_ = 0;
  return IO_OK;
}

IOResult RefAnimBip::LoadChunks(ILoad* iload) {
  IOResult res;
  // OpenChunk ends the loop with IO_END after the last chunk, which becomes IO_OK at the return;
  // other results are passed on as failures.
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    // A size chunk starts its data afresh: bytes read for an earlier size
    // must never be taken for this one's.
    case kBipDataSizeChunk:
      bipData_.reset();
      res = iload->Read(&bipDataSize_, sizeof bipDataSize_, &nb);
      break;
    case kBipDataChunk: res = ReadBytes(iload, bipDataSize_, bipData_); break;
    case kLayerChunk: res = iload->Read(&layerValue_, sizeof layerValue_, &nb); break;
    case kOptionsChunk: {
      int options[2];
      res = iload->Read(options, sizeof options, &nb);
      if (res == IO_OK) {
        // The members change only after a good read, so a failed chunk leaves their former values.
        bipOptionA_ = options[0];
        bipOptionB_ = options[1];
      }
      break;
    }
    case kRootChunk: {
      float root[7];
      res = iload->Read(root, sizeof root, &nb);
      if (res == IO_OK) {
        rootPosition_ = Point3(root[0], root[1], root[2]);
        rootRotation_ = Quat(root[3], root[4], root[5], root[6]);
      }
      break;
    }
    case kMixerStateChunk: {
      int state[3];
      res = iload->Read(state, sizeof state, &nb);
      if (res == IO_OK) {
        mixerChanged_ = state[0];
        mixerMode_ = state[1];
        // Old mixer bytes go as the new size arrives, for the same reason as with the animation
        // data.
        mixerData_.reset();
        mixerDataSize_ = state[2];
      }
      break;
    }
    case kMixerDataChunk: res = ReadBytes(iload, mixerDataSize_, mixerData_); break;
    // Chunks with an unknown id are left unread, and CloseChunk steps past them.
    default: break;
    }
    if (res != IO_OK) return res;
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

void RefAnimBip::ReleaseBuffers() {
  bipData_.reset();
  bipDataSize_ = 0;
  mixerData_.reset();
  mixerDataSize_ = 0;
}

ClassDesc2* GetRefAnimBipDesc() {
  // One descriptor is made at the first call and shared by all later ones, so its address stays
  // the same.
  static RefAnimBipClassDesc desc;
  return &desc;
}

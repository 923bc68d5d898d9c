// RefAnimBip: the record kind that follows the body controller of a biped rig
// (Class_ID (0x9156, 0), on the rig's centre-of-mass node) and keeps a local
// edit of the whole rig through the rig's own exchange files. When the rig
// was edited (Modified), Collect saves the rig's animation and its mixer to
// "KelvaronsBipData.bip" and "KelvaronsBipMixerData.mix" in the host's work
// folder and keeps the files' bytes, which go into the scene file; after a
// reload Override writes them back and loads them into the fresh rig. It also
// keeps the root's parent-relative position and rotation for a root whose
// tracks carry no keys (bit Toggled, re-applied in PostOverride), the rig's
// layer, two on/off settings and whether the mixer mode was on.
//
// References: 0 the body controller, 1 the controller's own reference 0 (the
// rig's animation data, whose change messages mark the record Modified), 2-6
// reference 1 of the controllers of parts 0, 1, 4, 5 and 10 (their keys),
// kept from Collect to the next Override and saved with the scene.
//
// The kind never carries LocDep. Edits made in figure mode are refused: the
// mode is left at once and again after the next viewport redraw.
//
// Persistence: 0x29 the base chunks, 0x2A the .bip size, 0x2B its bytes, 0x2C
// the layer value, 0x2D the two settings, 0x2E the root position and
// rotation, 0x2F mixer changed, mixer mode and the .mix size, 0x30 its bytes.
// A size that is negative or differs from its data chunk's length fails the
// load; no buffer is made from a number in the file. Kept bytes the fresh rig
// refuses at a reload leave it as merged, with a listener line.
#pragma once

#include "core/Point3.h"
#include "core/Quat.h"
#include "records/RefAnim.h"

#include <memory>

class IBipMaster;

class RefAnimBip : public RefAnim {
public:
  static constexpr USHORT kBipDataSizeChunk = 0x2A;
  static constexpr USHORT kBipDataChunk = 0x2B;
  static constexpr USHORT kLayerChunk = 0x2C;
  static constexpr USHORT kOptionsChunk = 0x2D;
  static constexpr USHORT kRootChunk = 0x2E;
  static constexpr USHORT kMixerStateChunk = 0x2F;
  static constexpr USHORT kMixerDataChunk = 0x30;
  // The parts whose controllers' reference 1 the record keeps, in order.
  static constexpr int kKeptParts[] = {0, 1, 4, 5, 10};
  static constexpr int kNumKeptParts = 5;
  static constexpr int kFirstKeptRef = 2;

  RefAnimBip() = default;
  ~RefAnimBip() override;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  int NumRefs() override { return kFirstKeptRef + kNumKeptParts; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Reference 0 by the base rule, 1 never, the kept ones always.
  BOOL CanTransferReference(int i) override;
  // Only the kept references are real dependencies.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Base clone, the kept references (not reference 1), both buffers and the
  // kept values.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Leaves figure mode, follows the controller's reference 0 and the mixer
  // mode, then binds.
  void SetAnim(ReferenceTarget* anim) override;
  // A request for exactly LocDep is ignored.
  void SetFlag(int mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  BOOL IsModified() override { return FALSE; }

  // Sets Modified (undoable) unless set; called by the part records.
  void FlagModified();

  // What the record keeps, for inspection.
  int GetBipDataSize() const { return bipDataSize_; }
  int GetMixerDataSize() const { return mixerDataSize_; }
  int GetLayerValue() const { return layerValue_; }
  int GetMixerMode() const { return mixerMode_; }
  int GetMixerChanged() const { return mixerChanged_; }
  const Point3& GetRootPosition() const { return rootPosition_; }
  const Quat& GetRootRotation() const { return rootRotation_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x1000E);

private:
  // Collect's steps.
  void CaptureRoot();
  void CaptureRig(IBipMaster* master);
  // Each answers false when reading its file back failed, which ends Collect.
  bool SaveBipData(IBipMaster* master, int modes);
  bool SaveMixerData(IBipMaster* master);
  // NotifyRefChanged's steps for a change of the controller. The guard
  // answers false when the message is not to be handled further.
  bool GuardFigureMode(IBipMaster* master);
  void CheckRootKeys();
  void CheckMixer(IBipMaster* master);
  // Override's re-apply onto a fresh rig.
  void ApplyKept(IBipMaster* master, Animatable* control);
  IOResult LoadChunks(ILoad* iload);
  void ReleaseBuffers();

  RefTargetHandle controlData_ = nullptr;
  RefTargetHandle kept_[kNumKeptParts] = {};
  std::unique_ptr<BYTE[]> bipData_;
  int bipDataSize_ = 0;
  int layerValue_ = 0;
  int bipOptionA_ = 0;
  int bipOptionB_ = 0;
  Point3 rootPosition_;
  Quat rootRotation_;
  int mixerChanged_ = 0;
  int mixerMode_ = 0;
  std::unique_ptr<BYTE[]> mixerData_;
  int mixerDataSize_ = 0;
};

ClassDesc2* GetRefAnimBipDesc();

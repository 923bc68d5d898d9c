// RefAnimMorpher: the record kind that follows a morph modifier, at two
// levels of local change.
//
// Structural edits (a target picked for an empty channel, another number of
// progressive targets) make the record Modified: from then on it keeps and
// re-links the whole modifier as RefAnimMod does. Channel property edits (a
// channel switched, renamed, its tension or progressive weights changed) are
// learnt per channel at the next Collect, set the record's Toggled bit, and
// are written onto the freshly merged modifier after each reload, which
// otherwise stays the file's.
//
// The 100 channels are read and written through the morph plug-in's exported
// classes. The channel values are captured again whenever reference 0 is set
// (also when a scene is loaded); only the channels with override bits, and
// only the values those bits cover, are saved (chunks 0x2A-0x2E after the
// wrapped base chunks 0x29).
#pragma once

#include "handlers/objects/RefAnimMod.h"

#include <array>

class RefAnimMorpher : public RefAnimMod {
public:
  static constexpr int kChannels = 100;

  // Per-channel override bits.
  enum ChannelBits : BYTE { ChannelActive = 1, ChannelName = 2, ChannelTension = 4, ChannelWeights = 8 };

  // Channel chunks: flags, switch, name (sub-chunks 0 index, 1 name), tension,
  // weights. Each begins with the int32 channel index.
  static constexpr USHORT kChannelFlagsChunk = 0x2A;
  static constexpr USHORT kChannelActiveChunk = 0x2B;
  static constexpr USHORT kChannelNameChunk = 0x2C;
  static constexpr USHORT kChannelTensionChunk = 0x2D;
  static constexpr USHORT kChannelWeightsChunk = 0x2E;

  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Reference 0 of a record that is not Modified re-reads the channels.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Either reference while Modified, Replaced or LocDep: a record that is
  // only Toggled lets the modifier go with its stack.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // Only 0x102 from the modifier counts: a picked target or another
  // progressive count marks the record; during undo or redo it only
  // refreshes which channels have targets.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  // A channel chunk whose index lies outside 0-99 is skipped; a weight count
  // beyond what the chunk holds fails the load before anything is allocated.
  IOResult Load(ILoad* iload) override;
  // A new record with the base copy: no channel data is copied.
  ReferenceTarget* Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;

  // What the record holds of channel i (0-99), for readers of its state.
  BYTE GetChannelFlags(int i) const { return channelFlags_[i]; }
  bool HasTarget(int i) const { return hasTarget_[i] != 0; }
  int GetProgressiveCount(int i) const { return progressiveCount_[i]; }
  bool GetChannelActive(int i) const { return channelActive_[i] != 0; }
  const MSTR& GetChannelName(int i) const { return channelName_[i]; }
  float GetChannelTension(int i) const { return channelTension_[i]; }
  const Tab<float>& GetChannelWeights(int i) const { return channelWeights_[i]; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30019);

private:
  // Reads all 100 channels of the tracked modifier; the flags stay.
  void CaptureChannels();
  // Marks the record Modified (undoably) at the first channel with another
  // progressive count or a newly picked target; a removed target is only
  // noted.
  void CheckTargets();
  // Stores every channel value that differs from the live modifier's and
  // sets its channel bit; Toggled (undoably) when any did.
  void CompareChannels();
  // Only hasTarget, from the live modifier.
  void RefreshTargets();
  IOResult SaveChannel(ISave* isave, int i);
  IOResult LoadChannelChunk(ILoad* iload, USHORT id);

  std::array<BYTE, kChannels> hasTarget_{};
  std::array<BYTE, kChannels> progressiveCount_{};
  std::array<BYTE, kChannels> channelActive_{};
  std::array<MSTR, kChannels> channelName_;
  std::array<float, kChannels> channelTension_{};
  std::array<Tab<float>, kChannels> channelWeights_;
  std::array<BYTE, kChannels> channelFlags_{};
};

ClassDesc2* GetRefAnimMorpherDesc();

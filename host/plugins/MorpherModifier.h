// MorpherModifier: the stand-in of another plug-in's morph modifier, an
// object-space modifier of 100 channels. Each channel has a morph target (a
// node), up to kMaxProgressive progressive targets (nodes) with one weight
// each, an on/off switch, a name and a progressive tension. The stand-in
// morphs nothing: the channels are there to be picked, edited, saved, copied
// and read back. Other plug-ins reach the channels through the exported
// classes of MaxMorphModifier.h; scripts through MorpherBuiltins.cpp.
//
// References: 0-99 are the channels' value controllers, which the stand-in
// does not model (always empty), 100-199 the channels' targets, then the
// progressive targets, kMaxProgressive slots per channel.
//
// Messages: picking or removing a target, and adding a progressive target,
// send REFMSG_SUBANIM_STRUCTURE_CHANGED (0x102); a switch, name, tension or
// weight change sends REFMSG_CHANGE. Every edit is undoable while the hold is
// on and tells the same message again on undo and redo. A target node that
// is deleted leaves its slot empty without a message.
#pragma once

#include "objects/Modifier.h"

#include <array>
#include <vector>

class INode;

constexpr Class_ID MORPHER_CLASS_ID{0x17BB6854, 0xA5CBA2A3};

class MorpherModifier : public OSModifier {
public:
  static constexpr int kChannels = 100;
  static constexpr int kMaxProgressive = 4;
  static constexpr float kDefaultTension = 0.5f;
  static constexpr float kDefaultWeight = 100.0f;

  MorpherModifier();

  // Channel access; a channel index outside 0-99 reads as an empty channel
  // and is refused by the setters (FALSE).
  INode* GetTarget(int channel);
  // Picks (or with null removes) the channel's morph target. FALSE for a
  // bad channel, or a node the reference system refuses (a cycle).
  BOOL SetTarget(int channel, INode* node);
  // The progressive targets in use: those before the first empty slot.
  int NumProgressiveTargets(int channel);
  INode* GetProgressiveTarget(int channel, int index);
  // Appends a progressive target with the default weight. FALSE when the
  // channel is full or the node is refused.
  BOOL AddProgressiveTarget(int channel, INode* node);
  bool IsActive(int channel);
  BOOL SetActive(int channel, bool on);
  MSTR GetChannelName(int channel);
  BOOL SetChannelName(int channel, const MSTR& name);
  float GetTension(int channel);
  BOOL SetTension(int channel, float tension);
  // The weight of progressive target index; 0 outside the targets in use.
  float GetProgressiveWeight(int channel, int index);
  // FALSE outside the targets in use.
  BOOL SetProgressiveWeight(int channel, int index, float weight);

  Class_ID ClassID() override { return MORPHER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  int NumRefs() override { return kChannels * (2 + kMaxProgressive); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A target's changes are not the modifier's: they stop here.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;

protected:
  IOResult LoadOwnChunk(ILoad* iload) override;

private:
  friend class MorphChannelRestore;

  // The values of a channel that are not references.
  struct ChannelValues {
    bool active = true;
    MSTR name;
    float tension = kDefaultTension;
    std::array<float, kMaxProgressive> weights{};
  };

  static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }
  static int TargetRef(int channel) { return kChannels + channel; }
  static int ProgressiveRef(int channel, int index) { return 2 * kChannels + channel * kMaxProgressive + index; }
  // Holds the channel's values for undo, then applies change and tells
  // REFMSG_CHANGE.
  template <class Change>
  void ChangeValues(int channel, Change change);
  // Points slot at node, undoably, and tells 0x102.
  BOOL SetTargetSlot(int slot, INode* node);

  std::array<ChannelValues, kChannels> values_;
  std::vector<RefTargetHandle> refs_;
};

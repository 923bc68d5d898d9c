// MaxMorphModifier and MaxMorphChannel: the classes the morph modifier's
// plug-in exports for other plug-ins, which read and write its 100 channels
// through them without knowing the modifier's own class. A MaxMorphModifier
// wraps a modifier pointer (any modifier: one that is not the morph modifier
// answers empty channels and refuses every change); a MaxMorphChannel names
// one channel of it by index. Both are small values that own nothing; the
// modifier must outlive them.
//
// Setters go through the modifier's own edits: undoable while the hold is
// on, and telling the modifier's dependents REFMSG_CHANGE.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

class INode;
class Modifier;
class MorpherModifier;

class MaxMorphChannel {
public:
  MaxMorphChannel(MorpherModifier* mod, int index) : mod_(mod), index_(index) {}

  // The channel's morph target, or null.
  INode* GetMorphTarget();
  int NumProgressiveMorphTargets();
  bool IsActive();
  void SetActive(bool on);
  // localized is taken for the hosts whose channel names have a localized
  // and a non-localized form; the stand-in keeps one name.
  MSTR GetName(bool localized = true);
  void SetName(const MSTR& name, bool localized = true);
  float GetProgressiveMorphTension();
  void SetProgressiveMorphTension(float tension);
  // The weight of progressive target index (0 outside the targets in use).
  float GetProgressiveMorphWeight(int index);
  // Ignored outside the targets in use.
  void SetProgressiveMorphWeight(int index, float weight);

private:
  MorpherModifier* mod_;
  int index_;
};

class MaxMorphModifier {
public:
  explicit MaxMorphModifier(Modifier* mod);
  ~MaxMorphModifier();
  MaxMorphModifier(const MaxMorphModifier&) = delete;
  MaxMorphModifier& operator=(const MaxMorphModifier&) = delete;

  // Channel index (0-99); another index names an empty channel.
  MaxMorphChannel GetMorphChannel(int index);

private:
  MorpherModifier* mod_;
};

// BipedKeys: the keys of a biped rig's parts, kept apart from the rig so that
// they can change hands: one object per limb (reference 1 of the limb's
// link-0 controller, a slot per link) and one per track of the body
// controller (its sub-animatables, one slot each). A key holds a part's
// parent-relative position and rotation at a time.
#pragma once

#include "anim/KeyCount.h"
#include "core/Point3.h"
#include "core/Quat.h"
#include "refs/ReferenceTarget.h"

#include <vector>

constexpr Class_ID BIPED_KEYS_CLASS_ID{0x48535482, 0x00000001};

struct BipKey {
  TimeValue time = 0;
  Point3 pos;
  Quat rot;
  bool operator==(const BipKey&) const = default;
};

class BipedKeys : public ReferenceTarget, public IKeyCount {
public:
  using Slot = std::vector<BipKey>;

  explicit BipedKeys(int slots = 1);

  Class_ID ClassID() override { return BIPED_KEYS_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // The keys of every slot.
  int NumKeys() override;
  // Keys tell nobody of their changes: the rig sends the messages.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

  int NumSlots() const { return static_cast<int>(slots_.size()); }
  // The keys of slot (in time order); an empty list for a slot out of range.
  const Slot& Keys(int slot) const;
  // The key t falls on: the last at or before t, else the first. Null when
  // the slot has none.
  BipKey* KeyAt(int slot, TimeValue t);
  // Sets the key at t (made when missing). A slot out of range does nothing.
  void SetKey(int slot, const BipKey& key);
  // Replaces the keys of a slot, growing the slot list when needed.
  void SetKeys(int slot, Slot keys);

  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  std::vector<Slot> slots_;
};

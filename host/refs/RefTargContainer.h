// RefTargContainer: the host's general-purpose list of reference targets, a
// reference target whose reference i is item i. Plug-ins make it by its
// identity (CreateInstance(REF_TARGET_CLASS_ID, REFTARG_CONTAINER_CLASS_ID))
// when they need to keep a varying number of objects referenced: the items
// stay alive while the container holds them and follow replacements
// (TransferReferences) like any reference.
#pragma once

#include "ReferenceTarget.h"
#include "core/Tab.h"

constexpr Class_ID REFTARG_CONTAINER_CLASS_ID{0xA1692EDF, 0xD681173F};

class RefTargContainer : public ReferenceTarget {
public:
  Class_ID ClassID() override { return REFTARG_CONTAINER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  int GetNumItems() const { return items_.Count(); }
  // Null for an empty item or an index out of range.
  ReferenceTarget* GetItem(int i) const;
  // A new last item holding target (null allowed); answers its index.
  int AppendItem(ReferenceTarget* target);
  // Points item i at target; nothing out of range.
  void SetItem(int i, ReferenceTarget* target);
  // Drops item i (its target may go when nothing else holds it) and closes
  // the gap; nothing out of range. As with AppendItem, undo puts the target
  // back but not the slot.
  void RemoveItem(int i);

  int NumRefs() override { return GetNumItems(); }
  RefTargetHandle GetReference(int i) override { return GetItem(i); }
  void SetReference(int i, RefTargetHandle target) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  // Chunk 0x0100: the item count (32-bit int); the items are the reference
  // system's. A negative count or one above 2^20 fails the load.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The same items, shared, not copied.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  Tab<ReferenceTarget*> items_;
};

/*
 * Passes cloth edits on to the node record that owns this one, instead of keeping them here. A
 * change message that qualifies, or a call of ClothHook, ends in MarkModsReplaced on that node
 * record.
 */
#include "handlers/objects/RefAnimCloth.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "noderef/RefNode.h"
#include "util/OperationState.h"

#include <new>

namespace {

class RefAnimClothClassDesc : public KelvaronsClassDesc {
public:
  RefAnimClothClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_CLOTH, L"RefAnimCloth", REFANIM_SUPER_CLASS_ID,
                           RefAnimCloth::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimCloth()); }
};

constexpr Class_ID kOlderClothClassID{0x0EE23DE9, 0xFA432946};
constexpr PartID kClothPart = 2;
constexpr PartID kOlderClothPart = 0x23FF;

} // namespace

MSTR& RefAnimCloth::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_CLOTH); }

RefResult RefAnimCloth::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                         RefMessage message, BOOL) {
  try {
    // Undo, running operations and records already Modified are left out, so only a fresh user
    // edit reaches the node record.
    if (IsHoldRestoring() || GetOperationState() != Idle || TestFlag(Modified)) return REF_STOP;
    ReferenceTarget* tracked = GetAnim();
    if (message != REFMSG_CHANGE || !tracked || hTarget != tracked) return REF_STOP;
    // Part 2 counts from any class, 0x23FF only from the older one; from another class it is
    // ignored.
    const bool clothPart =
        partID == kClothPart || (partID == kOlderClothPart && tracked->ClassID() == kOlderClothClassID);
    ReferenceMaker* owner = GetOwner();
    // The node record drops its modifier records, this one included: nothing
    // of the record may be touched after the call.
    if (clothPart && owner && owner->ClassID() == REFNODE_CLASS_ID)
      if (auto* record = dynamic_cast<RefNode*>(owner)) record->MarkModsReplaced();
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

ReferenceTarget* RefAnimCloth::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCloth;
  BaseClone(this, copy, remap);
  return copy;
}

// Unlike the notification, this checks neither the operation state nor the flags; the caller
// decides when it applies.
void RefAnimCloth::ClothHook() {
  if (RefNode* record = GetRefNode()) record->MarkModsReplaced();
}

ClassDesc2* GetRefAnimClothDesc() {
  static RefAnimClothClassDesc desc;
  return &desc;
}

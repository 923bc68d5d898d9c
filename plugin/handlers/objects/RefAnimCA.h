// RefAnimCA: the record kind that follows one custom attribute in the
// custom-attribute container of a merged object, modifier, material or
// controller, and keeps whole-attribute overrides: an attribute added
// locally (Added: appended again after a reload), one of the file's deleted
// locally (Removed: deleted again from the reloaded container), and one that
// changed as a whole (Modified, on message 0x271: the kept local attribute
// takes the reloaded one's place). Edits of an attribute's parameters are
// its parameter block's record's business.
//
// The record's path ends with the container level ("CAC") and the attribute
// level, whose number is the attribute's position in the container plus one;
// the level before the container is the container's owner.
#pragma once

#include "records/RefAnim.h"

class ICustAttribContainer;

class RefAnimCA : public RefAnim {
public:
  // The message an attribute sends when its definition changed as a whole.
  static constexpr RefMessage kRedefinedMessage = 0x271;

  Class_ID ClassID() override { return kClassID; }
  // Real while Modified, Replaced, LocDep or Added: a local attribute is
  // kept alive and saved by its record.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Binds only a custom attribute; anything else leaves the record as it is.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  // FALSE while Modified, Replaced or Added, whatever the child number.
  BOOL IsUnchanged(int index) override;
  MSTR& GetTypeName(MSTR& text) override;

  // What the record's path leads to below root.
  struct Walk {
    Animatable* attribute = nullptr;
    ICustAttribContainer* container = nullptr;
    Animatable* owner = nullptr;
    // The numbers stored for the attribute and container levels (-1 when
    // the walk did not reach them).
    int attributeNumber = -1;
    int containerNumber = -1;
    // The child numbers the walk used, one per level.
    PathNumbers used;
  };
  Walk WalkPath(Animatable* root);

  static constexpr Class_ID kClassID = RefAnimClassID(0x30007);
};

ClassDesc2* GetRefAnimCADesc();

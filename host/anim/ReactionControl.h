// ReactionControl: the data-driven reaction controllers, one class under five
// Class_IDs: float (0x717D7D1F, 0x124C173B), point3 (0x19080908,
// 0x3B617839), position (0x7AC5CAE4, 0x904A56B3), rotation (0x2A8734EB,
// 0x57F47DA6) and scale (0x13C4451C, 0x2CCB3388). Its value follows another
// animatable, its driver (the master): reference 0 is a ReactionDriver whose
// reference 0 is the driver; reference 1 its ReactionSet, the reactions.
// Each reaction pairs a driver value with a value of the controller; the
// value at t interpolates linearly between the reactions around the
// driver's float value at t (a driver that is no float controller reads as
// 0), and holds the first or last reaction's value beyond them. Without
// reactions the value is the neutral one. A driver's change reaches the
// controller's dependents through the holder; an edit of the reactions
// through the set.
#pragma once

#include "Control.h"

#include <array>
#include <vector>

struct ReactionKind;

// Reference 0 of a reaction controller: holds the driver (its reference 0)
// and passes the driver's changes on.
class ReactionDriver : public ReferenceTarget {
public:
  Class_ID ClassID() override;
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? driver_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) driver_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  ReferenceTarget* driver_ = nullptr;
};

// Reference 1 of a reaction controller: the reactions, each a driver value
// and four value components (x, y, z, w; a float uses x). Edits are
// undoable and tell REFMSG_CHANGE. Scene files keep the count in chunk
// 0x0100 (at most kMaxReactions) and the reactions in chunk 0x0110; a file
// whose reactions do not match its count is refused. As a Control it only
// answers the reaction queries (kind 0, no steps); it has no value of its
// own.
class ReactionSet : public Control {
public:
  static constexpr int kMaxReactions = 4096;
  struct Reaction {
    float driverValue = 0.0f;
    std::array<float, 4> value{0.0f, 0.0f, 0.0f, 0.0f};
  };

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  BOOL IsKeyable() override { return 0; }

  const std::vector<Reaction>& Reactions() const { return reactions_; }
  void AddReaction(const Reaction& reaction);
  // FALSE out of range.
  BOOL SetReaction(int index, const Reaction& reaction);

  void Copy(Control* from) override;
  void GetValue(TimeValue, void*, Interval&, GetSetMethod = CTRL_ABSOLUTE) override {}
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  void Store(std::vector<Reaction> reactions);

  std::vector<Reaction> reactions_;
};

class ReactionControl : public Control {
public:
  // withDefaults: an empty holder and an empty set.
  ReactionControl(const ReactionKind& kind, bool withDefaults);

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override;
  void GetClassName(MSTR& s, bool localized = true) override;

  ReferenceTarget* GetDriver();
  // Undoable; FALSE when the driver would depend on this controller.
  BOOL SetDriver(ReferenceTarget* driver);
  ReactionSet* GetReactions();

  // Another reaction of the kind: its driver and reactions.
  void Copy(Control* from) override;
  // val is a float*, Point3*, Quat* or ScaleValue* by the kind; relative
  // composes with the incoming value.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // The driver decides the value: setting one is not taken.
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? holder_ : i == 1 ? set_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  const ReactionKind* kind_;
  ReferenceTarget* holder_ = nullptr;
  ReferenceTarget* set_ = nullptr;
};

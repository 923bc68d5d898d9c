// ValueModifier: the host's simplest modifiers, leaves (no sub-animatables,
// parameter blocks or references) that hold one float value, as the plug-in's
// modifier records meet them. Four classes share the code:
//
//   script name     class name      superclass    local data
//   valueMod        "Value"         object space  a weight per point
//   plainValueMod   "Plain Value"   object space  none
//   worldValueMod   "World Value"   world space   none
//   pointEditMod    "Point Edit"    object space  a weight per point
//
// "Point Edit" carries the Class_ID (0x60, 0) of a point-level editing
// modifier. The stand-in deforms nothing: the value and the weights are there
// to be edited, saved, copied and read back.
//
// A value change and a change of the weights are undoable while the hold is
// on, and send REFMSG_CHANGE with part id 2 (geometry) to the dependents.
// The weights live in the LocalModData of the ModContext with which a stack
// holds the modifier, so each node the modifier is applied to has its own.
#pragma once

#include "Modifier.h"

#include <vector>

class IDerivedObject;

constexpr Class_ID VALUE_MODIFIER_CLASS_ID{0x48537501, 0x00000001};
constexpr Class_ID PLAIN_VALUE_MODIFIER_CLASS_ID{0x48537501, 0x00000002};
constexpr Class_ID WORLD_VALUE_MODIFIER_CLASS_ID{0x48537501, 0x00000003};
constexpr Class_ID POINT_EDIT_MODIFIER_CLASS_ID{0x00000060, 0x00000000};

// The per-point weights of one application of a ValueModifier. Counts its
// live instances so that tests can tell local data freed once from leaked or
// freed twice.
class PointWeightsData : public LocalModData {
public:
  explicit PointWeightsData(std::vector<float> w);
  PointWeightsData(const PointWeightsData&) = delete;
  PointWeightsData& operator=(const PointWeightsData&) = delete;
  ~PointWeightsData() override;
  LocalModData* Clone() override { return new PointWeightsData(weights); }

  static int LiveCount();

  std::vector<float> weights;
};

class ValueModifier : public Modifier {
public:
  enum class Kind { Value, PlainValue, WorldValue, PointEdit };

  explicit ValueModifier(Kind kind);

  Kind GetKind() const { return kind_; }
  bool KeepsLocalData() const { return kind_ == Kind::Value || kind_ == Kind::PointEdit; }
  float GetValue() const { return value_; }
  void SetValue(float value);

  // The weights with which stack holds this modifier at index; null when the
  // ModContext has none.
  static PointWeightsData* WeightsIn(IDerivedObject* stack, int index);
  // Replaces them (an empty list removes them); undoable. FALSE when this
  // modifier keeps no local data or stack holds it not at index.
  BOOL SetWeightsIn(IDerivedObject* stack, int index, std::vector<float> weights);

  Class_ID ClassID() override;
  SClass_ID SuperClassID() override;
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  IOResult Save(ISave* isave) override;
  IOResult SaveLocalData(ISave* isave, LocalModData* ld) override;
  IOResult LoadLocalData(ILoad* iload, LocalModData** pld) override;

protected:
  IOResult LoadOwnChunk(ILoad* iload) override;

private:
  friend class ValueRestore;
  friend class WeightsRestore;
  void NotifyChanged();

  Kind kind_;
  float value_ = 0.0f;
};

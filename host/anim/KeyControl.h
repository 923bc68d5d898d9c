// KeyControl: the host's key-frame controllers for float, point3, position,
// rotation and scale values. A controller without keys holds one value for
// all times; keys hold values at times, interpolated linearly between keys
// (rotations along the shorter arc) and held before the first and after the
// last.
//
// SetValue while animating (Animating) sets the key at t, making it when
// needed; the first key of a controller made away from time 0 comes with a
// key at 0 holding the value before, so the value animates from there.
// SetValue with animation off changes the value for all times: the constant
// of a controller without keys, the key at t when there is one, otherwise
// every key by the same change. Every change is undoable while the hold is
// on and tells the dependents REFMSG_CHANGE.
//
// The classes differ only in value type and identity (KeyControlKind); each
// identity has a class descriptor in the class directory, "Host" category,
// whose internal name is the scripting constructor's name (linear_float ...).
#pragma once

#include "Control.h"
#include "KeyControlTraits.h"

#include <memory>
#include <vector>

// The identity of one key controller class.
struct KeyControlKind {
  SClass_ID superClassId;
  Class_ID classId;
  // Class name, also the scripting name ("Linear_Float"), with its length:
  // a save asks every controller its class name.
  WStr::StaticText name;
};

inline constexpr KeyControlKind LINEAR_FLOAT_KIND{CTRL_FLOAT_CLASS_ID, Class_ID(0x48535510, 1),
                                                  WStr::Literal(L"Linear_Float")};
inline constexpr KeyControlKind LINEAR_POINT3_KIND{CTRL_POINT3_CLASS_ID, Class_ID(0x48535511, 1),
                                                   WStr::Literal(L"Linear_Point3")};
inline constexpr KeyControlKind LINEAR_POSITION_KIND{CTRL_POSITION_CLASS_ID, Class_ID(0x48535512, 1),
                                                     WStr::Literal(L"Linear_Position")};
inline constexpr KeyControlKind LINEAR_ROTATION_KIND{CTRL_ROTATION_CLASS_ID, Class_ID(0x48535513, 1),
                                                     WStr::Literal(L"Linear_Rotation")};
inline constexpr KeyControlKind LINEAR_SCALE_KIND{CTRL_SCALE_CLASS_ID, Class_ID(0x48535514, 1),
                                                  WStr::Literal(L"Linear_Scale")};
// The position and scale controllers other plug-ins make as defaults, by
// their identities. The stand-in keys them like the linear ones (no
// per-axis sub-controllers, no tangents).
inline constexpr KeyControlKind POSITION_XYZ_KIND{CTRL_POSITION_CLASS_ID, Class_ID(0x118F7E02, 0xFFEE238A),
                                                  WStr::Literal(L"Position_XYZ")};
inline constexpr KeyControlKind BEZIER_SCALE_KIND{CTRL_SCALE_CLASS_ID, Class_ID(0x2010, 0),
                                                  WStr::Literal(L"Bezier_Scale")};

template <class Traits>
class KeyControl : public Control {
public:
  using Value = typename Traits::Value;
  struct Key {
    TimeValue time;
    Value value;
    bool operator==(const Key&) const = default;
  };

  explicit KeyControl(const KeyControlKind& kind);

  Class_ID ClassID() override { return kind_->classId; }
  SClass_ID SuperClassID() override { return kind_->superClassId; }
  void GetClassName(MSTR& s, bool localized = true) override;
  const KeyControlKind& Kind() const { return *kind_; }

  // Keyable, replaceable and copyable.
  BOOL IsLeaf() override { return TRUE; }
  int IsKeyable() override { return 1; }
  BOOL IsReplaceable() override { return TRUE; }
  BOOL CanCopyAnim() override { return TRUE; }

  int NumKeys() const { return static_cast<int>(Keys().size()); }
  // Keys in time order; the index must be below NumKeys.
  TimeValue GetKeyTime(int i) const { return Keys().at(static_cast<std::size_t>(i)).time; }
  Value GetKeyValue(int i) const { return Keys().at(static_cast<std::size_t>(i)).value; }
  // Sets the key at t, making it when there is none (undoable).
  void SetKey(TimeValue t, const Value& v);
  // Removes key i; an index outside the keys does nothing (undoable).
  void DeleteKey(int i);
  // The value at t.
  Value ValueAt(TimeValue t) const;

  // A controller of the same class hands over its keys and value; another
  // controller of the same superclass its value at the scene's time (this
  // one then holds no keys). Undoable.
  void Copy(Control* from) override;
  // val points to a Value (float, Point3, Quat or ScaleValue).
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // CTRL_RELATIVE composes *val with the value held at t first.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Everything the controller holds: its undo records swap it whole.
  struct State {
    Value constant;
    std::vector<Key> keys;
    bool operator==(const State&) const = default;
  };
  State Snapshot() const { return State{constant_, Keys()}; }
  // Puts a state in place and tells the dependents (the undo records' way).
  void PutState(const State& s);

private:
  // Reads the run of usual chunks at the read position in one step, when
  // the stream lends their bytes (ILoad::ChunksAhead). True when it took
  // every chunk of the level (LentChunks::TookAll).
  bool LoadUsualChunks(ILoad* iload);
  // Records the state before a change and makes it, then tells.
  void Change(const State& next);
  // The keys, none while the controller has no list of them.
  const std::vector<Key>& Keys() const {
    static const std::vector<Key> none;
    return keys_ ? *keys_ : none;
  }
  // Keeps a list only for keys there are.
  void PutKeys(std::vector<Key> keys) {
    if (keys.empty()) keys_.reset();
    else if (keys_) *keys_ = std::move(keys);
    else keys_ = std::make_unique<std::vector<Key>>(std::move(keys));
  }

  const KeyControlKind* kind_;
  Value constant_;
  // Behind a pointer: a scene's controllers mostly hold no keys, and an empty
  // list in each of them (three for every node's transform) cost more than
  // the pointer.
  std::unique_ptr<std::vector<Key>> keys_;
};

using FloatKeyControl = KeyControl<FloatKeyTraits>;
using Point3KeyControl = KeyControl<Point3KeyTraits>;
using RotationKeyControl = KeyControl<RotationKeyTraits>;
using ScaleKeyControl = KeyControl<ScaleKeyTraits>;

extern template class KeyControl<FloatKeyTraits>;
extern template class KeyControl<Point3KeyTraits>;
extern template class KeyControl<RotationKeyTraits>;
extern template class KeyControl<ScaleKeyTraits>;

// New controllers of each class, holding the neutral value and no keys.
FloatKeyControl* NewLinearFloat();
Point3KeyControl* NewLinearPoint3();
Point3KeyControl* NewLinearPosition();
RotationKeyControl* NewLinearRotation();
ScaleKeyControl* NewLinearScale();

// ListControl: the list controllers for float, point3, position, rotation
// and scale values. The value is the entries' values blended by weight, in
// entry order (sums for floats and points, products for rotations and
// scales); SetValue changes the active entry so that the list takes the
// value given.
//
// References: the entries' controllers (0..n-1), then the weights block (n),
// a parameter block 2 with one float table "weights", an entry per list
// entry (plain values, 1 by default). Sub-animatables: the entries (named
// by their name, else their controller's class name), then an empty slot
// "Available" (n) where AssignController appends an entry, then the weights
// block "Weights" (n + 1).
//
// Structure changes (entries added, removed, moved, exchanged) tell the
// dependents REFMSG_CHANGE and REFMSG_SUBANIM_STRUCTURE_CHANGED; renames
// REFMSG_NODE_NAMECHANGE; a new active entry REFMSG_CHANGE with part id 0.
// All are undoable; their undo and redo tell REFMSG_SUBANIM_STRUCTURE_CHANGED
// (the active entry's REFMSG_CHANGE with part id 0).
#pragma once

#include "Control.h"
#include "IListControl.h"
#include "KeyControlTraits.h"

#include <vector>

class IParamBlock2;

// The identity of one list controller class.
struct ListControlKind {
  SClass_ID superClassId;
  Class_ID classId;
  // Class name, also the scripting name ("Float_List").
  const MCHAR* name;
};

inline constexpr ListControlKind FLOAT_LIST_KIND{CTRL_FLOAT_CLASS_ID, Class_ID(0x48535520, 1), L"Float_List"};
inline constexpr ListControlKind POINT3_LIST_KIND{CTRL_POINT3_CLASS_ID, Class_ID(0x48535521, 1), L"Point3_List"};
// The transform lists carry the identities other plug-ins make them by.
inline constexpr ListControlKind POSITION_LIST_KIND{CTRL_POSITION_CLASS_ID, Class_ID(0x4B4B1002, 0),
                                                    L"Position_List"};
inline constexpr ListControlKind ROTATION_LIST_KIND{CTRL_ROTATION_CLASS_ID, Class_ID(0x4B4B1003, 0),
                                                    L"Rotation_List"};
inline constexpr ListControlKind SCALE_LIST_KIND{CTRL_SCALE_CLASS_ID, Class_ID(0x4B4B1004, 0), L"Scale_List"};

// What every list controller shares, apart from its kind of value.
class ListControlBase : public Control, public IListControl {
public:
  ~ListControlBase() override;

  Class_ID ClassID() override { return kind_->classId; }
  SClass_ID SuperClassID() override { return kind_->superClassId; }
  void GetClassName(MSTR& s, bool localized = true) override;
  const ListControlKind& Kind() const { return *kind_; }

  BOOL IsLeaf() override { return FALSE; }
  BOOL IsReplaceable() override { return TRUE; }
  BOOL CanCopyAnim() override { return TRUE; }
  // LIST_CONTROL_INTERFACE answers the list interface.
  BaseInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;

  // IListControl.
  int GetListCount() override { return static_cast<int>(entries_.size()); }
  int GetActive() override { return entries_.empty() ? -1 : active_; }
  void SetActive(int index) override;
  MSTR GetName(int index) override;
  void SetName(int index, const MSTR& name) override;
  Control* GetSubCtrl(int index) override;
  void DeleteItem(int index) override;
  void CutItem(int index) override;
  void PasteItem(int index) override;
  int AppendItem(Control* c, const MSTR& name) override;
  float GetWeight(int index, TimeValue t) override;
  void SetWeight(int index, TimeValue t, float weight) override;

  // An empty list takes the controller it replaces as its first entry (the
  // host's way of turning a controller into a list); a list that has entries
  // sets its value to from's at the scene's time (ListControl::Copy).
  void Copy(Control* from) override;

  int NumSubs() override { return GetListCount() + 2; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override { return subAnim >= 0 && subAnim <= GetListCount(); }
  // An entry's controller is exchanged; the "Available" slot appends.
  BOOL AssignController(Animatable* control, int subAnim) override;
  BOOL CanDeleteSubAnim(int i) override { return i >= 0 && i < GetListCount(); }
  void DeleteSubAnim(int i) override { DeleteItem(i); }

  int NumRefs() override { return GetListCount() + 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // For the undo records: the raw changes, then the notices.
  struct Entry {
    MSTR name;
    ReferenceTarget* ctrl = nullptr;
  };
  // Removes the entry at `at` (its reference must be empty) or inserts an
  // empty one there, and sets the active entry.
  void RawRemove(int at, int active);
  void RawInsert(int at, const MSTR& name, int active);
  void RawName(int index, const MSTR& name);
  void RawActive(int active) { active_ = active; }
  void TellStructure();
  void TellActive();

protected:
  // withWeights: a new list makes its weights block; one read from a file
  // gets it from the file.
  ListControlBase(const ListControlKind& kind, bool withWeights);
  // Copies names, active entry, cloned controllers and weights into copy.
  void CloneInto(ListControlBase* copy, RemapDir& remap);
  // A controller this list can hold as an entry.
  bool Fits(Control* c) { return c && c != this && c->SuperClassID() == SuperClassID(); }

private:
  // Inserts an entry with controller c at index (undoable).
  void InsertEntry(int index, Control* c, const MSTR& name, float weight);

  const ListControlKind* kind_;
  std::vector<Entry> entries_;
  int active_ = 0;
  // The weights' reference as set (a file may put any target there) and the
  // block it is when it is one.
  ReferenceTarget* weightsRef_ = nullptr;
  IParamBlock2* weights_ = nullptr;
};

template <class Traits>
class ListControl : public ListControlBase {
public:
  using Value = typename Traits::Value;
  ListControl(const ListControlKind& kind, bool withWeights = true) : ListControlBase(kind, withWeights) {}

  // val points to a Value (float, Point3, Quat or ScaleValue).
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  void Copy(Control* from) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

extern template class ListControl<FloatKeyTraits>;
extern template class ListControl<Point3KeyTraits>;
extern template class ListControl<RotationKeyTraits>;
extern template class ListControl<ScaleKeyTraits>;

// New, empty list controllers of each class.
ListControlBase* NewFloatList();
ListControlBase* NewPoint3List();
ListControlBase* NewPositionList();
ListControlBase* NewRotationList();
ListControlBase* NewScaleList();

// ParamBlock2: the host's one implementation of IParamBlock2. Internal to
// the parameter-block module (its undo records and class descriptor); every
// other module uses IParamBlock2 and CreateParameterBlock2.
#pragma once

#include "IParamBlock2.h"
#include "PBEntryTable.h"

#include <span>
#include <vector>

// Whether two entries hold the same value of a type kept outside the number,
// point3, text and reference members (point2, point4, matrix3, bitmap).
bool SamePlainValue(ParamType2 type, const PBEntry& a, const PBEntry& b);

class ParamBlock2 : public IParamBlock2 {
public:
  // desc null: an empty block that Load fills in.
  ParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
  ~ParamBlock2() override;

  void GetClassName(MSTR& s, bool localized = true) override;

  BlockID ID() override;
  ParamBlockDesc2* GetDesc() override { return desc_; }
  ReferenceMaker* GetOwner() override { return owner_; }

  int NumParams() override;
  ParamID IndextoID(int index) override;
  int IDtoIndex(ParamID id) override;
  ParamDef& GetParamDef(ParamID id) override;
  ParamType2 GetParameterType(ParamID id) override;

  BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0) override;
  BOOL SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex = 0) override;
  using IParamBlock2::SetValue;

  BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, Point2& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tabIndex = 0) override;
  BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0) override;
  PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0) override;

  MSTR GetLocalName(ParamID id, int tabIndex = 0) override;
  int Count(ParamID id) override;
  int SetCount(ParamID id, int n) override;
  int Delete(ParamID id, int start, int num) override;

  Control* GetController(ParamID id, int tabIndex = 0) override;
  Control* GetControllerByIndex(int index, int tabIndex = 0) override;
  BOOL SetController(ParamID id, int tabIndex, Control* c, BOOL preserveValue = FALSE) override;
  BOOL SetControllerByIndex(int index, int tabIndex, Control* c, BOOL preserveValue = FALSE) override;
  void RemoveController(int index, int tabIndex) override;

  ParamID LastNotifyParamID() override { return lastId_; }
  ParamID LastNotifyParamID(int& tabIndex) override {
    tabIndex = lastTab_;
    return lastId_;
  }
  int GetRefNum(int index, int tabIndex = 0) override;

  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override;
  BOOL AssignController(Animatable* control, int subAnim) override;

  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The target of every reference slot, in slot order, as GetReference
  // answers each (AppendBlockSlots).
  void AppendSlots(std::vector<ReferenceTarget*>& out) const;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Takes desc as the block's description, every entry at its default; for
  // a block read from a file once its header names the description.
  void Describe(ParamBlockDesc2* desc);

  // For the undo records: raw changes that make no records, then the notice.
  // Puts entry value (not its reference) at (index, tabIndex).
  void PutPlainValue(int index, int tabIndex, const PBEntry& value);
  PBEntry PlainValue(int index, int tabIndex) const;
  // Removes count entries at `at`, then inserts `insert` there (their
  // references must be null). Entries removed here that still hold a
  // reference drop it first.
  void Splice(int index, int at, int count, const std::vector<PBEntry>& insert);
  // Remembers the change and tells the dependents; structure adds
  // REFMSG_SUBANIM_STRUCTURE_CHANGED after the change notice.
  void Changed(int index, int tabIndex, bool structure = false);

private:
  struct Incoming;

  // The parameter index of id, checking the entry; -1 when either is bad.
  int Locate(ParamID id, int& tabIndex) const;
  // The same for the parameter at index.
  int LocateIndex(int index, int& tabIndex) const;
  // The definition of the parameter at index, checking the entry as
  // LocateIndex does; null when either is bad.
  const ParamDef* LocateDef(int index, int& tabIndex) const;
  bool HasSlot(int index) const;
  bool IsAnimatableParam(int index) const;
  bool IsSubAnimParam(int index) const;
  // Reference slot of an entry, or -1.
  int SlotOf(int index, int tabIndex) const;
  // Entry of a reference slot; false when none.
  bool EntryOfSlot(int slot, int& index, int& tabIndex) const;
  // The sub-animatable's entry; false when none.
  bool EntryOfSub(int sub, int& index, int& tabIndex) const;
  PBEntry DefaultEntry(int index) const;
  // Describe's defaults for a block with a table or a default text, entry
  // by entry: apart, so that the usual block's fill stays small.
  [[gnu::noinline]] void AddDefaults(std::span<const ParamDef> defs);
  // The definitions of the block's parameters, by index (none without a
  // description).
  std::span<const ParamDef> Defs() const { return desc_ ? desc_->Params() : std::span<const ParamDef>(); }
  // The entry of id when its base type is a or b, else null.
  const PBEntry* OtherEntry(ParamID id, int tabIndex, ParamType2 a, ParamType2 b);

  BOOL Set(ParamID id, TimeValue t, const Incoming& in, int tabIndex);
  BOOL SetNumber(int index, int tabIndex, TimeValue t, const Incoming& in);
  BOOL SetRef(int index, int tabIndex, TimeValue t, ReferenceTarget* target);
  // The value of an entry at t into out (the type's member), through its
  // controller and the accessor.
  bool Read(int index, int tabIndex, TimeValue t, PB2Value& out, Interval& valid, bool withAccessor = true);
  void CallSetAccessor(int index, int tabIndex, TimeValue t);
  // What NotifyRefChanged does for a maker that stores the block while it
  // has no owner, for one that let go of it and for a notice from one of
  // its targets, apart so that the usual notice, a maker storing the block
  // of a known owner, needs no frame.
  [[gnu::noinline]] void AdoptOwner();
  [[gnu::noinline]] void ForgetOwnerIfGone();
  [[gnu::noinline]] void HearTargetDeleted(ReferenceTarget* target);
  [[gnu::noinline]] void HearTargetChanged(ReferenceTarget* target);

  ParamBlockDesc2* desc_;
  ReferenceMaker* owner_;
  PBEntryTable values_;
  ParamID lastId_ = -1;
  int lastTab_ = 0;
};

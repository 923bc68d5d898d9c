// RefBase: the record of one merged scene object, base of the node and
// material records (RefNode, RefMaterial).
//
// A record references the scene object it stands for (reference 0, its
// target) and the RefAnim records that track animatables inside that object
// (references 1..n, the refAnims table, entries may be null). It hangs itself
// on its target as an animatable property, so that FindRefBase answers the
// record of any scene object, and keeps the target's sub-animatable tree (see
// RefSubAnim.h), from which it learns structure changes of the object. The
// helper of the reference runs the record operations below on all its
// records: collect the current state, re-apply it onto a freshly merged
// object, reset overrides, clone, save and load.
//
// Persistence: chunk 0 holds the float version 10701.0, chunk 0x22 the number
// of table entries; derived records write their chunks between the two.
//
// Hazards: the record learns local changes only while the operation state is
// Idle and no undo or redo runs. NotifyRefChanged never lets an exception
// reach the host's message dispatch: it writes the failure to the listener on
// a line beginning "\nError" and still answers REF_STOP.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "records/RecordPath.h"
#include "records/RefAnimOwner.h"
#include "records/RefAnimTable.h"
#include "records/RefBaseInterface.h"
#include "records/RefSubAnim.h"
#include "refs/AnimProperty.h"
#include "refs/ReferenceTarget.h"

#include <span>
#include <utility>

class ILoad;
class ISave;
class KelvaronsHelper;
class RefAnim;
class SpareRecords;
struct NotifyInfo;

// The id of the property by which a scene object finds its record (the same
// number as the records' SuperClassID).
constexpr DWORD REFBASE_PROPERTY_ID = 0x8663DFA6;
// The plug-in's own notification broadcast when a batch closes; records that
// deferred a tree rebuild during a load rebuild then.
constexpr int NOTIFY_KV_DEFERRED_REBUILD = 0xDFA7;
// The plug-in's reference message of host events 213/214, sent by the changed
// object to its dependents with the event code as part id.
constexpr RefMessage REFMSG_KV_HOST_EVENT = 0x8663DF24;

class RefBase : public ReferenceTarget, public AnimProperty, public RefBaseInterface, public RefAnimOwner {
public:
  // Scene-file chunks.
  static constexpr USHORT kVersionChunk = 0;
  static constexpr USHORT kRefAnimCountChunk = 0x22;
  static constexpr float kVersion = 10701.0f;

  // The states a record is made in.
  static constexpr int kStateNew = 0;

  // loading: the class descriptor's flag; not used.
  explicit RefBase(BOOL loading = FALSE);
  // Unregisters the deferred rebuild, drops every reference, frees the tree.
  ~RefBase() override;

  // The helper this record belongs to; set by the derived constructors and
  // by the helper when it puts the record into one of its slots. Not a
  // reference, not saved.
  void SetOwner(KelvaronsHelper* owner) { owner_ = owner; }

  // Host operations.
  Class_ID ClassID() override { return REFBASE_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  using ReferenceTarget::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;
  int NumRefs() override;
  // Null for a negative index or one past the table.
  RefTargetHandle GetReference(int i) override;
  // 0: moves the record's property from the old target to the new one and,
  // with a new target while Idle, rebuilds the tree (no records). i >= 1:
  // the entry's old RefAnim loses this owner, the new one gains it; an index
  // past the table is ignored.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // Sizes the table with null entries; the reference system fills it. A read
  // error empties the table and answers the error.
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // Real unless a stripping operation runs on a reference that does not
  // persist: then the target is weak and so is every record without
  // override bits.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  BOOL ShouldPersistWeakRef(RefTargetHandle) override { return FALSE; }
  BOOL IsRefTarget() override { return FALSE; }
  BOOL CanTransferReference(int) override { return FALSE; }
  // Records never show up in a dependent enumeration.
  int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }
  // A new record with the same table size holding clones of the entries
  // that carry override bits; the target is not set.
  ReferenceTarget* Clone(RemapDir& remap) override;
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  // The animatable property: the record is its own, never deleted by the
  // animatable it hangs on.
  DWORD ID() override { return REFBASE_PROPERTY_ID; }
  BOOL DontDelete() override { return TRUE; }

  // Record operations, in slot order.
  virtual BOOL ShouldResetRefAnim(RefAnim* record, int flags);
  // Compares the tree first when dirty, collects every record, compares
  // again when that made the record dirty.
  virtual void Collect();
  virtual void CaptureProperties();
  virtual void Override();
  // Re-targets the record to a freshly merged object and re-applies it.
  virtual void Update(ReferenceTarget* newTarget);
  virtual void Remember();
  virtual void RestoreAfterSave();
  // Drops or renews the records that carry overrides (see RefBase.cpp).
  virtual void Reset(int flags);
  virtual void ApplyNamePrefix(const MCHAR* prefix);
  virtual MSTR GetNamePrefix();
  // The target and the owner keep their slots but no record overrides them:
  // final and inline, they are read in place wherever a record is asked.
  virtual ReferenceTarget* GetTarget() final { return target_; }
  virtual KelvaronsHelper* GetOwner() final { return owner_; }
  virtual BOOL IsOverridden();
  virtual BOOL IsNested();
  Animatable* GetRootAnim() override;
  // Writes the record to the listener; mode 1 lists every RefAnim.
  virtual void PrintInfo(int mode);
  virtual MSTR GetInfo();
  virtual void PruneRefAnims(BOOL keepAll);
  virtual MSTR GetTypeName();

  // The "RefBase" mixin.
  int NumRefAnims() override;
  ReferenceTarget* GetRefAnim(int index) override;

  // The seam RefAnim records reach their owner through.
  KelvaronsHelper* GetOwningHelper() override { return GetOwner(); }
  // The owning helper's PersistRef parameter; FALSE without helper. Final:
  // the release of every merged object asks it of the object's record.
  BOOL IsPersistReference() final;
  // From the last entry to the first, every record other than except whose
  // path numbers begin with numbers and whose path names begin with names
  // (with no names only the numbers count) is dropped; its entry becomes
  // null, the table keeps its size.
  void DeleteRefAnimsUnderPath(const PathNames& names, const PathNumbers& numbers, RefAnim* except) override;
  // One Modified record for anim (one that may be copied), replacing the
  // records below its path.
  void AddRefAnimForPath(Animatable* anim, const PathNames& names, const PathNumbers& numbers) override;

  // Appends an entry and points it at record (null leaves a null entry),
  // with reference messages off.
  void AddRefAnim(RefAnim* record);
  // ReplaceReference(slot, record) for each pair, in order. The records are
  // known by their type: each slot's store takes its record as it is, where
  // a target of unknown type is asked what it is (a virtual call for every
  // record a walk makes).
  void ReplaceWithRecords(std::span<const std::pair<int, RefAnim*>> records);
  Tab<RefAnim*> GetRefAnims() { return refAnims_.ToTab(); }
  // Removes null entries and records without override bits from the table.
  // With spares, while the hold records nothing, a bare record is not let go
  // of but kept there (see SpareRecords.h), for the rebuild that follows.
  void DropUnchangedRefAnims(SpareRecords* spares = nullptr);
  // Among the records that track anim, the first owned by record at exactly
  // these path numbers; null when none.
  static RefAnim* FindRefAnimOfOwner(RefBase* record, Animatable* anim, const PathNumbers& numbers);
  // Collect / Override on every record; a failure is rethrown naming the
  // record ("Error Collecting RefAnim", "Error Overriding RefAnim").
  void CollectRefAnims();
  // Answers the table size, or 0 without a root animatable.
  int OverrideRefAnims();
  // PreOverrideHook on every record, in table order.
  void CallPreOverrideHooks(Tab<INode*>& nodes);
  // A new record of code bound to anim at the path, in state; not added to
  // the table. Null when the factory makes none, anim is no reference
  // target, or the record reports another kind. A failure of SetAnim is
  // rethrown as "Error setting anim while creating RefAnim".
  RefAnim* MakeRefAnim(int code, Animatable* anim, PathNamesView names, const PathNumbers& numbers, int state);
  RefAnim* MakeRefAnim(int code, Animatable* anim, const PathNames& names, const PathNumbers& numbers, int state) {
    return MakeRefAnim(code, anim, ViewOf(names), numbers, state);
  }
  // A fresh record of the same kind, animatable and path, in state 0.
  RefAnim* RemakeRefAnim(RefAnim* record);
  // MakeRefAnim with the classifier's code for anim below context.
  RefAnim* MakeRefAnimForAnim(Animatable* anim, Animatable* context, const PathNames& names,
                              const PathNumbers& numbers, int state);

  // The sub-animatable tree (SubAnimTree.cpp).
  // Frees the tree, walks the root animatable again and makes the records the
  // classifier asks for, binding a record kept in spares in place of a new
  // one of its kind and path.
  void RebuildTreeAndRefAnims(SpareRecords* spares = nullptr);
  // Frees the tree and builds it again without making records.
  void RebuildSubAnimTree() override;
  void MarkDirty() override { SetDirty(); }
  // Compares the tree with the live object, then rebuilds the tree.
  void Refresh();
  // Turns the differences between node (of this record's tree) and the live
  // animatable below it into Replaced, Added and Removed records,
  // renumbering moved records.
  void DiffSubAnimTree(RefSubAnim* node, Animatable* context, const PathNames& names, const PathNumbers& numbers,
                       int tabIndex);
  // The deferred rebuild, run from NOTIFY_KV_DEFERRED_REBUILD.
  void OnDeferredRebuild();
  // Records for an animatable that replaced the one at this path locally.
  void AddSubAnimRefAnims(Animatable* anim, Animatable* parent, const PathNames& names, const PathNumbers& numbers,
                          BOOL dropOld, BOOL allowEmpty) override;
  // One Replaced record for anim.
  void AddRefAnimForAnim(Animatable* anim, Animatable* context, const PathNames& names, const PathNumbers& numbers,
                         BOOL dropOld);
  // The root of the tree, or null before the first rebuild.
  RefSubAnim* GetSubAnimTree() { return subAnimTree_.Root(); }
  // The number of names node, a node of the tree, keeps; name i of them.
  int NumSubAnimTreeNames(const RefSubAnim& node) const { return subAnimTree_.NumNames(node); }
  const WStr& GetSubAnimTreeName(const RefSubAnim& node, int i) const { return subAnimTree_.GetName(node, i); }

protected:
  // The node record's constructors say so (see HasNodeRecord).
  struct NodeRecordKind {};
  explicit RefBase(NodeRecordKind) : nodeRecord_(true) {}

  // The pieces of Save and Load, for derived records that write their own
  // chunks between the version and the table size.
  IOResult SaveVersionChunk(ISave* isave);
  IOResult SaveRefAnimCountChunk(ISave* isave);
  static bool IsRefBaseChunk(USHORT id) { return id == kVersionChunk || id == kRefAnimCountChunk; }
  // Reads the open chunk id (one of IsRefBaseChunk).
  IOResult LoadRefBaseChunk(ILoad* iload, USHORT id);

  // The RefBase part of the slot layout, read inline by the derived
  // records' slot accessors: the host asks those for every slot of a record
  // whenever it stores, drops or searches one. BaseSlot(i) for i below
  // BaseSlotCount() answers what RefBase::GetReference(i) does.
  // BaseSlotRecord(i) is for 1 <= i < BaseSlotCount(), which the caller has
  // checked already: the table's own check would test it again per slot.
  int BaseSlotCount() const { return 1 + refAnims_.Count(); }
  ReferenceTarget* BaseSlotTarget() const { return target_; }
  RefAnim* BaseSlotRecord(int i) const { return refAnims_.begin()[i - 1]; }
  // SetReference(i, rtarg) for 1 <= i < BaseSlotCount(), which the caller
  // has checked already.
  void SetBaseSlotRecord(int i, RefTargetHandle rtarg);
  // SetReference(0, rtarg). Kept out of line: the stores of the RefAnim
  // slots, far more, then save no registers for its calls.
  [[gnu::noinline]] void SetTargetSlot(RefTargetHandle rtarg);

  // Sets the record's busy flag for as long as it lives and puts the previous
  // value back, also when the work inside throws: a flag left set would
  // suppress the record's deferred rebuilds for good.
  class BusyScope {
  public:
    explicit BusyScope(RefBase& record) : flag_(record.busy_), previous_(record.busy_) { flag_ = true; }
    ~BusyScope() { flag_ = previous_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& flag_;
    bool previous_;
  };

  // For the derived records' message handlers: a comparison at the next
  // collect, and the tree rebuild deferred to the end of the batch
  // (registered once; nothing while the record is busy or one is pending).
  void SetDirty() { dirty_ = true; }
  void DeferRebuild();
  // Writes a failure of message handling to the listener ("\nError ...").
  void WriteNotifyError(const MAXException* inner);

private:
  friend class SpareRecords;
  // SetBaseSlotRecord for any store but a new record into an empty slot.
  void StoreSlotRecord(RefAnim*& slot, RefTargetHandle rtarg);
  // Lets go of a kept record the walk did not take, as the drop would have:
  // through a slot of its own for the time of the release.
  void DropSpareRecord(RefAnim* record);
  // A record of code kept in spares at this path, bound to anim; null when
  // none is kept or anim is no reference target. A failure to bind is
  // rethrown as MakeRefAnim's.
  RefAnim* TakeSpareRecord(SpareRecords& spares, int code, Animatable* anim, PathNamesView names,
                           const PathNumbers& numbers);

  // The path of the record-making walk, and the blocks one build of the
  // tree works in (SubAnimTree.cpp).
  struct WalkPath;
  class TreeBuild;

  // The handler registered for NOTIFY_KV_DEFERRED_REBUILD; param is the record.
  static void DeferredRebuildProc(void* param, NotifyInfo* info);
  // The message table of NotifyRefChanged, without the guard.
  void HandleRefMessage(RefTargetHandle hTarget, PartID partID, RefMessage message);
  // For the walk at path, which anim's record of code is due at: the record
  // among anim's dependents that this one holds there, else a spare of the
  // walk bound to anim and entered in the table; null when neither is.
  RefAnim* HeldOrSpareRefAnim(int code, Animatable* anim, WalkPath& path);
  // One level of the walk that makes records; anim is not null, parent is
  // the index of anim's parent in the tree's table, slot anim's child index
  // there (its reserved child to set), path is the path that
  // reaches anim, as long again when it returns. walkEntries is the
  // table's size while every entry in it was made by this walk, else -1.
  void BuildSubAnimLevel(Animatable* anim, Animatable* context, int parent, int slot, WalkPath& path,
                         int tabIndex, int& walkEntries);
  // The tree-only twin; depth counts the levels below the root.
  void BuildSubAnimTreeLevel(Animatable* anim, Animatable* context, int parent, int slot, int tabIndex, int depth);
  // One level of DiffSubAnimTree; names and numbers are the path that
  // reaches node, as long again when it returns.
  void DiffSubAnimLevel(RefSubAnim* node, Animatable* context, PathNames& names, PathNumbers& numbers, int tabIndex);
  // The custom-attribute container cases of DiffSubAnimTree.
  void DiffCustAttribContainer(RefSubAnim* node, Animatable* container, Animatable* context, const PathNames& names,
                               const PathNumbers& numbers, int tabIndex, int liveCount);
  // Every record not Removed whose numbers begin with prefix + [from] gets
  // that number set to to (undoably).
  void RenumberRecords(const PathNumbers& prefix, int from, int to);
  void FreeSubAnimTree();
  // The rebuild that follows a new target in slot 0; never throws.
  void RebuildTreeForNewTarget();

  KelvaronsHelper* owner_ = nullptr;
  ReferenceTarget* target_ = nullptr;
  RefAnimTable refAnims_;
  RefSubAnimTree subAnimTree_;
  // Flags as bytes: the record's derived kinds lay their members out right
  // after them.
  bool busy_ = false;
  bool rebuildPending_ = false;
  bool dirty_ = false;
  // Whether this is a node record, fixed by its class: HasNodeRecord reads it
  // before the class id, which would cost a virtual call for each merged node.
  const bool nodeRecord_ = false;

  friend bool HasNodeRecord(Animatable* anim);
};

// The record whose property hangs on anim, or null.
RefBase* FindRefBase(Animatable* anim);
// Whether anim carries a node record: a merged node. Asked of every node
// the dependents tests meet, it reads the record's kind and class id where a
// cast would search the record's whole class graph, and needs no cast to INode
// first (only nodes carry node records).
bool HasNodeRecord(Animatable* anim);
// The property with that id on anim's property list, or null.
AnimProperty* FindAnimProperty(Animatable* anim, DWORD id);
void AddAnimProperty(Animatable* anim, AnimProperty* prop);
// Takes every entry that is prop off anim's list, deleting it only when it
// answers DontDelete FALSE; answers TRUE when one was found.
BOOL RemoveAnimProperty(Animatable* anim, AnimProperty* prop);
// maker's ReplaceReference(which, target) with reference messages off.
RefResult ReplaceReferenceQuiet(ReferenceMaker* maker, int which, RefTargetHandle target);
// Whether a custom attribute gets records of its own: not one that may be
// copied, and not the "KstudioMatData" attribute.
BOOL IsTrackedCustAttrib(Animatable* attribute);

ClassDesc2* GetRefBaseDesc();

// RefAnim: the record that follows one animatable (a controller, parameter
// block, modifier, material, custom attribute, object ...) that came into the
// scene with a referenced file, and the base class of every record kind.
//
// A record is owned by a scene-object record (RefBase, RefNode, RefMaterial),
// which references it and sets its owner pointer. It remembers where its
// animatable sits below the owner's root animatable (its path, by names and
// by numbers) and what the user did to it locally (a byte of override bits).
// After a reload the owner resolves the path again in the fresh objects and
// asks the record to re-apply itself (Override).
//
// Identity: SuperClassID 0x8663DFA8 for all kinds, Class_ID (kind, 0). The
// virtual operations below keep their order: every kind overrides only those
// in which it differs from the plain record.
//
// Persistence: the base writes chunks 0x23-0x28 without a version. A kind with
// data of its own writes the base chunks inside a wrapping chunk
// kBaseChunksWrapper (0x29, through SaveBaseChunksWrapped) and its own chunks
// from kFirstKindChunk (0x2A) up; its Load hands chunk 0x29 to RefAnim::Load.
// The modifier kinds keep the base chunks flat and read their own chunk in
// LoadChunk instead.
//
// Records raise no errors of their own; whatever escapes an operation is
// reported by the owner with the record's info text. NotifyRefChanged never
// lets anything escape into the host's message dispatch.
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "records/FlagBits.h"
#include "records/RecordPath.h"
#include "records/RefAnimInterface.h"
#include "records/PackedPath.h"
#include "records/RefAnimOwner.h"
#include "refs/ReferenceTarget.h"
#include "undo/Hold.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class IDerivedObject;
class INode;
class KelvaronsHelper;
class LocDepCache;
class ModContext;
class RefNode;

class RefAnim : public ReferenceTarget, public RefAnimInterface {
public:
  // The override-state bits, as the info text names them.
  enum OverrideState : int {
    Replaced = 1, // the animatable was replaced locally
    Modified = 2, // edited locally
    LocDep = 4,   // local scene objects depend on it
    Added = 8,    // the sub-animatable was added locally
    Removed = 16, // removed locally
    Renamed = 32,
    Toggled = 64, // switched on or off locally
  };

  // Scene-file chunks of the base record.
  static constexpr USHORT kPathNameCountChunk = 0x23;
  static constexpr USHORT kPathNameChunk = 0x24;
  static constexpr USHORT kPathNumberCountChunk = 0x25;
  static constexpr USHORT kPathNumberChunk = 0x26;
  static constexpr USHORT kOverrideStateChunk = 0x27;
  static constexpr USHORT kForceApplyChunk = 0x28;
  static constexpr USHORT kBaseChunksWrapper = 0x29;
  static constexpr USHORT kFirstKindChunk = 0x2A;

  static constexpr Class_ID kClassID = RefAnimClassID(0x10001);

  RefAnim() = default;
  // Drops the record's references first, then frees the path lists.
  ~RefAnim() override;

  // A new record of Kind made in one heap block with room for a path of
  // pathBytes (PackedPath::BytesFor) after it: records are made by the
  // thousand with the path they keep, which then costs no block of its own.
  template <class Kind, class... Args>
    requires std::derived_from<Kind, RefAnim>
  static Kind* MakeWithPathRoom(std::size_t pathBytes, Args&&... args);
  // The owning record, set by the owner whenever the record becomes or stops
  // being one of its references. Not a reference; not saved.
  void SetOwner(ReferenceMaker* owner) {
    owner_ = owner;
    ownerLinkKnown_ = false;
  }
  // The same for an owner that is a record-owning interface by its type (the
  // scene-object records): the record reaches it without a cast.
  template <class Owner>
    requires std::derived_from<Owner, ReferenceMaker> && std::derived_from<Owner, RefAnimOwner>
  void SetOwner(Owner* owner) {
    owner_ = owner;
    KeepOwnerLink(owner ? static_cast<RefAnimOwner*>(owner) : nullptr);
  }

  // Host operations.
  BaseInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;
  Class_ID ClassID() override { return kClassID; }
  SClass_ID SuperClassID() override { return REFANIM_SUPER_CLASS_ID; }
  // The type name (GetTypeName), so that descriptions name the kind.
  void GetClassName(MSTR& s, bool localized = true) override;
  int NumRefs() override { return 1; }
  // Inline, as IsRealDependency below: the kinds answer slot 0 and the
  // tracked animatable through these, for every slot the host reads, stores
  // or releases.
  RefTargetHandle GetReference(int i) override { return i == 0 ? anim_ : nullptr; }
  void SetReference(int, RefTargetHandle rtarg) override { anim_ = rtarg; }
  // Reference 0 moves with a transfer only while loading, and not while this
  // record's own transfer of a Modified record runs; other indexes always.
  BOOL CanTransferReference(int i) override;
  // Real only while Modified, Replaced or LocDep: otherwise the animatable
  // may be deleted, and is not saved, for the record's sake.
  BOOL IsRealDependency(ReferenceTarget*) override { return IsModified() || TestFlag(Replaced | LocDep); }
  // The change monitor: a REFMSG_CHANGE while Idle (no undo or redo running)
  // marks the record Modified, undoably. Answers REF_STOP for every message.
  // Nothing escapes: a failure is written to the listener as a line
  // beginning "\nError".
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  // Reads the base chunks; other ids go to LoadChunk. IO_END counts as IO_OK;
  // the first failed read ends the load with its result.
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Copies path names, path numbers and the override byte of from into to;
  // to tracks the remap's clone of from's animatable only when from holds it
  // as a real dependency; a tracked scene node is never cloned here (the
  // copy tracks the node's copy when the same remap made one, else the node).
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  // The record operations, in slot order.
  // Binds the record: OverrideLocDep(anim) when one is tracked, then
  // reference 0 := anim.
  virtual void SetAnim(ReferenceTarget* anim);
  // Final and inline: the deletion of a node asks each of its records
  // whether it holds the dying animatable as a real dependency, and the
  // call through the table cost more than the field it reads.
  virtual ReferenceTarget* GetAnim() final { return anim_; }
  virtual void SetPath(PathNames names);
  virtual PathNames GetPath();
  // With hold, the old numbers go on the host's hold first (undoable).
  virtual void SetPathByNumber(const PathNumbers& numbers, BOOL hold);
  virtual PathNumbers GetPathByNumber();
  // Whether the record's numbers are these: the comparison without a copy.
  bool PathByNumberIs(const PathNumbers& numbers) const { return path_.NumbersAre(numbers); }
  // Whether the record's path names are these.
  bool PathNamesAre(PathNamesView names) const { return path_.NamesAre(names); }
  // Whether the record holds nothing but its kind and path, as its maker
  // leaves it before binding it: no override bit, no rare value, every slot
  // empty, and its kind's own members as a new record has them (MakeKindBare,
  // which may bring them there). Binding such a record makes it the record
  // its maker would make.
  bool MakeBare();
  // SetPath and SetPathByNumber(numbers, TRUE) in one step, for a new record;
  // bytes is PackedPath::BytesFor(names, numbers), which its maker counted.
  // Inline: every record made sets its paths once, and nearly always while
  // the hold records nothing.
  void SetPaths(PathNamesView names, const PathNumbers& numbers, std::size_t bytes) {
    HoldPathByNumber();
    path_.Assign(names, numbers, bytes);
  }
  // Overwrites the override byte without undo; the second argument is not
  // used. Final and inline: every new record is given its state through it.
  virtual void SetFlags(int state, int) final { overrideState_ = static_cast<BYTE>(state); }
  // The override byte and the owner are read as the animatable is (GetAnim):
  // final and inline, as every record's collect and every release of a
  // merged object ask them.
  virtual int GetFlags() final { return overrideState_; }
  // Sets or clears the mask bits; undoable while the host's hold records.
  virtual void SetFlag(int mask, BOOL on, BOOL undoable);
  // mask AND the override byte.
  virtual int TestFlag(int mask) final { return TestFlagBits8(&overrideState_, static_cast<DWORD>(mask)); }
  // Before an unload: an unchanged record learns whether local objects
  // depend on its animatable (LocDep, without undo).
  virtual void Collect(Animatable* root);
  virtual void ReleaseExtraRefs();
  // Resolves the record's own path below root (FindAnimByPath); last step :=
  // GetAnimByPath.
  virtual BOOL GetAnimByPath(Animatable* root, Animatable*& anim, Animatable*& parent, int& subIndex, int& tabIndex,
                             PathNumbers& numbersUsed);
  // Walks names level by level from root through the path children of
  // AnimPath.h, trying each level's number first. On success (TRUE) anim is
  // what the path leads to (null for an empty slot), parent the animatable
  // one level up, subIndex the last level's child index, tabIndex the table
  // parameter's index when the last level is a table element (else -1), and
  // numbersUsed the child indexes found. FALSE for an empty path, lists of
  // different lengths, a level that is not found (parent is still set when
  // only the last level is missing), or when another record of the same
  // owner already tracks anim under the same numbers (outputs stay filled).
  virtual BOOL FindAnimByPath(Animatable* root, const PathNames& names, const PathNumbers& numbers, Animatable*& anim,
                              Animatable*& parent, int& subIndex, int& tabIndex, PathNumbers& numbersUsed);
  // Re-applies the record onto the freshly merged object below root.
  virtual void Override(Animatable* root);
  // Moves local objects' references from the tracked animatable to newAnim
  // when the record is LocDep and both are of one class.
  virtual void OverrideLocDep(ReferenceTarget* newAnim);
  virtual void PostOverride();
  // The reset decision: 0 keep (override byte cleared), 1 drop, 2 re-make.
  virtual int ComputeState();
  virtual BOOL IsExactKind();
  // A chunk the base does not know, open; the base skips it.
  virtual IOResult LoadChunk(ILoad* iload);
  // The kind code this record is created for: as a rule the first word of
  // its Class_ID; the owner drops a record whose code differs.
  virtual int KindCode();
  // The owner's reference 0 (its node, object or material), or null.
  virtual ReferenceTarget* GetOwnerTarget();
  virtual ReferenceMaker* GetOwner() final { return owner_; }
  // The owner when it is a RefNode, else null.
  virtual RefNode* GetRefNode();
  virtual INode* GetNode();
  virtual KelvaronsHelper* GetHelper();
  // Whether another record of the same owner tracks anim under exactly
  // these numbers.
  virtual BOOL IsDuplicatePath(Animatable* anim, const PathNumbers& numbers);
  virtual BOOL GetForceApply();
  virtual void SetForceApply(BOOL on);
  // The modifier kinds' re-apply: the kept modifier takes the fresh one's
  // place in its stack, with the ModContext of oldDerivedObject's top
  // modifier when that is the kept one, else a copy of modContext (which
  // stays the caller's).
  virtual void RelinkModifier(Animatable* root, IDerivedObject* oldDerivedObject, ModContext* modContext);
  // The ModContext of the tracked modifier in the stack below root, or null.
  virtual ModContext* FindModContext(Animatable* root);
  // A new derived object over an EmptyBaseObject holding the tracked
  // modifier with its ModContext (handed out in modContext); null when the
  // ModContext is missing or has no local data.
  virtual IDerivedObject* MakeModifierCarrier(Animatable* root, ModContext*& modContext);
  // The same without the local-data condition.
  virtual IDerivedObject* MakeModifierCarrierEx(Animatable* root);
  // Called while a node record gathers the nodes that local objects use
  // (unload, dismiss, duplicate): a kind may add nodes of its own to nodes.
  virtual void PreOverrideHook(Tab<INode*>& nodes);
  // When the record's level went away: tracks the parent level instead.
  virtual void ReattachToParent();
  virtual void MarkDependentsModified();
  // Forwards to the owning helper; null / nothing without helper.
  virtual RefNode* HelperNotifyAnim(INode* node, const MCHAR* name);
  virtual void HelperNotifyName(const MCHAR* name);
  // Modified (undoable), then the owner drops the records below this path.
  virtual void MarkModified();
  virtual void RegisterWithHelper();
  virtual int GetLocDepStamp();
  // Whether a local scene object depends on anim (cached per helper stamp).
  BOOL IsLocDep(Animatable* anim);
  virtual void ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim);
  virtual void ReplaceAnimDeep(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* maker);
  virtual void TransferAnimReferences(ReferenceTarget* oldAnim, ReferenceTarget* newAnim);
  virtual void ReplaceAnimShallow(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* maker);
  virtual void ReplaceReferenceAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index);
  // to's custom attributes become from's (from's are appended after to's
  // own are removed), then ReplaceAnim(from, to). Both must have
  // custom-attribute containers; otherwise nothing happens.
  virtual void CopyCustAttribs(Animatable* from, Animatable* to);
  // The record's numbers go on the host's hold when it records. Final and
  // inline: every new record's path passes through it, nearly always while
  // the hold records nothing.
  virtual void HoldPathByNumber() final {
    if (theHold.Holding()) PutPathByNumber();
  }
  virtual BOOL IsPersistReference();
  // Whether candidate (under parent) would be a plain record of the tracked
  // controller's family.
  virtual BOOL IsGenericMatch(Animatable* candidate, Animatable* parent);
  virtual BOOL IsIgnorableChange(PartID partID);
  virtual BOOL IsModified();
  // Whether the owner's walk goes on into sub-animatable index of the
  // animatable; the base ignores the index.
  virtual BOOL IsUnchanged(int index);
  virtual void ClothHook();
  // "\n" and GetInfo to the listener, flushed.
  virtual void PrintInfo();
  // Fills text with the record's info text and answers it.
  virtual MSTR& GetInfo(MSTR& text);
  virtual int GetLastOperation();
  virtual void SetTransientValue(int value);
  virtual int GetTransientValue();
  // Fills text with the record's type name (its class name) and answers it.
  virtual MSTR& GetTypeName(MSTR& text);

  // The "RefAnim" mixin's functions.
  int GetPathSize() override;
  void SetPathSize(int size) override;
  MSTR GetPathItem(int index) override;
  void SetPathItem(int index, const MCHAR* item) override;
  int GetPathByNumberItem(int index) override;
  void SetPathByNumberItem(int index, int item) override;

protected:
  // Whether the members this record's kind adds to the plain record are as
  // a new record of the kind has them, once every slot is empty; a kind may
  // put them there when only empty room differs. The plain record adds
  // none; a kind of its own answers FALSE unless it checks its members.
  virtual bool MakeKindBare() { return ClassID() == kClassID; }
  // text := string-table entry id (empty when missing); answers text.
  static MSTR& LoadTypeName(MSTR& text, int id);
  void SetLastOperation(int step) { lastStep_ = static_cast<std::int16_t>(step); }
  // The base chunks inside the wrapping chunk 0x29, for kinds with chunks of
  // their own.
  IOResult SaveBaseChunksWrapped(ISave* isave);
  // Writes a failure of the record's message handling to the listener, on a
  // line beginning "\nError"; NotifyRefChanged of every kind reports what it
  // caught through it instead of letting it reach the host's dispatch.
  void WriteNotifyError(const MAXException* inner);

private:
  // How one branch of Override ended: bound to the found place, unchanged,
  // or handed to the generic match.
  enum class OverrideOutcome { Bound, Unchanged, Fallback };
  OverrideOutcome OverrideInPblock1(Animatable* found, Animatable* parent, int subIndex, bool replaced);
  OverrideOutcome OverrideInPblock2(Animatable* found, Animatable* parent, int subIndex, int tabIndex, bool replaced);
  OverrideOutcome OverrideInParent(Animatable* found, Animatable* parent, int subIndex, bool replaced);
  // The fallback: a plain record's controller copied into a found controller
  // of the same family, which the record then tracks.
  OverrideOutcome OverrideGeneric(Animatable* found, Animatable* parent);
  // Gives the list entry index of the list controller parent the record's
  // last path name.
  void NameListEntry(Animatable* parent, int index);
  // The carrier of MakeModifierCarrier around the tracked modifier.
  IDerivedObject* MakeCarrier(ModContext* modContext);

  // HoldPathByNumber's restore record, put on the recording hold.
  void PutPathByNumber();
  // The owner as the record-owning interface, or null.
  RefAnimOwner* OwnerLink();
  // Keeps link, the owner as the record-owning interface (null when it is
  // none), for OwnerLink to answer without a cast. Inline: given with the
  // owner's type, the distance is a constant.
  void KeepOwnerLink(RefAnimOwner* link) {
    if (!link) {
      ownerLinkOffset_ = kNoOwnerLink;
      ownerLinkKnown_ = true;
      return;
    }
    const std::ptrdiff_t offset = reinterpret_cast<std::byte*>(link) - reinterpret_cast<std::byte*>(owner_);
    ownerLinkKnown_ = offset > kNoOwnerLink && offset <= INT16_MAX;
    if (ownerLinkKnown_) ownerLinkOffset_ = static_cast<std::int16_t>(offset);
  }
  // The values few records ever hold, the force-apply switch and the
  // transient value (RefAnimRareValues.cpp): a record without them answers
  // the defaults, FALSE and 0, and holds nothing for them until one is set.
  struct RareValues;
  struct RareTable;
  RareValues* FindRareValues() const;
  RareValues& MakeRareValues();
  void DropRareValues() noexcept;
  // The switch as set or loaded, which a kind's GetForceApply may overrule;
  // it is what the record saves.
  BOOL StoredForceApply() const;
  void StoreForceApply(BOOL on);
  // The owning helper as the record-facing interface, or null.
  RefAnimHelperLink* HelperLink();
  // Reads one base chunk; the path's lists are read into names and numbers,
  // which Load packs into the record's path when it ends.
  IOResult LoadBaseChunk(ILoad* iload, USHORT id, PathNames& names, PathNumbers& numbers);
  // IsLocDep for a target with the answers found by the helper once for the
  // question that began the walk: each animatable met again on the way is
  // answered from them.
  BOOL IsLocDepAt(ReferenceTarget* target, LocDepCache& answers);

  // Read when the record resolves, compares or saves its path, never when it
  // collects: it comes first, so that the members every collect reads (the
  // owner, its link, the animatable, the override byte) lie together after
  // it. The unload's collect meets each record cold, in a scene far larger
  // than the cache, so each line they spread over costs it a miss.
  PackedPath path_;
  ReferenceMaker* owner_ = nullptr;
  ReferenceTarget* anim_ = nullptr;
  // Records are made by the thousand for every merged object, each with its
  // path in one block of the host's heap, whose room (with the block's own
  // pointer) is rounded up to 16 bytes: the members below fit in the 8 bytes
  // after the pointers, and a record takes 16 bytes less of every block
  // than with a pointer-sized link and ints for its step and switches.
  // owner_ as the record-owning interface is kept as its distance from
  // owner_ (kNoOwnerLink when the owner is none): given with the owner when
  // its type tells it, else found at the first question after the owner is
  // set. Records ask their owner and helper on every collect, and the
  // cross-cast costs more than the rest of such a question; records change
  // owner far more often than they ask, so setting a plain maker finds
  // nothing. A distance too long to keep leaves the link unknown, to be
  // found by the cast at every question.
  static constexpr std::int16_t kNoOwnerLink = INT16_MIN;
  std::int16_t ownerLinkOffset_ = kNoOwnerLink;
  // A string-table id (util/StepLabels.h), or -1.
  std::int16_t lastStep_ = -1;
  bool ownerLinkKnown_ = true;
  // Whether the record holds rare values (the force-apply switch, the
  // transient value), kept out of line while the record lives.
  bool hasRareValues_ = false;
  BYTE overrideState_ = 0;
};

template <class Kind, class... Args>
  requires std::derived_from<Kind, RefAnim>
Kind* RefAnim::MakeWithPathRoom(std::size_t pathBytes, Args&&... args) {
  // The room starts at the record's end, which its alignment (at least a
  // pointer's) keeps aligned for the path's ints. The record is freed whole
  // by the scene objects' one unsized delete, as a record made by new is.
  void* block = Animatable::operator new(sizeof(Kind) + pathBytes);
  Kind* record = nullptr;
  try {
    // Without arguments, default-initialized as new Kind is: every member
    // has its initializer, and Kind() would first zero the whole block.
    if constexpr (sizeof...(Args) == 0) record = ::new (block) Kind;
    else record = ::new (block) Kind(std::forward<Args>(args)...);
  } catch (...) {
    Animatable::operator delete(block);
    throw;
  }
  record->path_.GiveRoom(static_cast<std::byte*>(block) + sizeof(Kind), pathBytes);
  return record;
}

// Every RefAnim record among anim's dependents that tracks anim, appended to
// records in dependent order.
void FindRefAnimsOf(Animatable* anim, Tab<RefAnim*>& records);
BOOL HasRefAnims(Animatable* anim);
// anim as a reference target: one that answers the host's is-a-reference-
// maker and is-a-reference-target queries; null for anything else.
ReferenceTarget* AsRefTarget(Animatable* anim);
// anim as a record, null for anything else: the records' own interface query,
// which costs a virtual call where a dynamic_cast walks the class hierarchy.
// Inline: every store of a record's slot asks it.
inline RefAnim* AsRefAnim(Animatable* anim) {
  BaseInterface* found = anim ? anim->GetInterface(REFANIM_INTERFACE_ID) : nullptr;
  return static_cast<RefAnim*>(static_cast<RefAnimInterface*>(found));
}
// Whether newAnim may stand in for oldAnim (a sub-animatable of parent) when
// references move: same class, newAnim a reference target, and oldAnim
// copyable or outside the few classes that are only swapped inside one
// owner's parameter block.
BOOL CanReplaceSameClass(Animatable* oldAnim, Animatable* newAnim, Animatable* parent);
// The process-wide transfer-in-progress switch read by CanTransferReference.
void SetTransferInProgress(BOOL value);

ClassDesc2* GetRefAnimDesc();

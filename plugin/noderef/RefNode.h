// RefNode: the record of one scene node that a reference merged into the
// scene. It keeps the node as its target (reference 0 of the RefBase part),
// the record name under which a reload matches the node again, a word of node
// override bits (RefNodeOverride), a copy of every node property that can be
// overridden and the references the overrides need (material, parent,
// children, layer, exclusion lights and holders, a kept object reference).
//
// Who calls what:
// - the helper's load creates one record per merged node (constructor with
//   node and owner) or re-targets an existing one to a freshly merged node
//   (Update), which re-applies the overrides (Override, ApplyOverride*);
// - the change learning (RefNodeLearning.cpp, RefNodeCapture.cpp) turns the
//   node's messages and the collect comparisons into override bits;
// - scripts reach the record through the "RefNode" mixin (RefNodeInterface.h).
//
// Reference layout, with B = the RefBase count (the node, then the RefAnims),
// C = children, L = exclusion lights, H = exclusion holders:
//   0 .. B-1 the RefBase references; B material (only while OverrideMaterial
//   is set, otherwise the slot reads null and a store is ignored); B+1
//   parent; B+2 .. B+1+C children; B+2+C layer; then one slot per
//   world-space modifier entry (W) and per object-space entry (O), the
//   modifier or carrier of the entry (a null entry reads null and ignores a
//   store); then L lights; the kept object reference; the holders.
//
// Modifier records (RefModifier.h; RefNodeMods*.cpp): the entries follow the
// node's live stacks (monitoring), remember deletions, renames and switch
// changes of the file's modifiers, and are re-applied onto the fresh node
// after a reload (OverrideModifiers). Records of nodes that share derived
// objects agree on the shared part (MergeInstanceModRecords).
//
// Links that would close a reference cycle: a recorded parent or local child
// that already leads to the record (its own helper node: helper node ->
// helper -> this record) is kept by handle, not referenced, so the link
// survives without the loop; the file keeps it as the object's index
// (chunks 0x2D, 0x2E). No message comes from such a link: whether a child
// kept so is still the node's child is compared at the collect.
//
// Persistence: chunk 0 the float version 10701.0, then the record's chunks
// (RefNodeChunks.cpp); chunk 0x22 the RefAnim count; unknown chunks are
// skipped.
//
// Hazards: the record learns only while the operation state is Idle (outside
// undo and redo), restricted while Loading. Update and Override hold the
// busy flag of the RefBase part for their whole run. A failure of the
// record's operations goes through ThrowRefNodeError, which leaves the record
// unloaded, not busy and without node.
#pragma once

#include "anim/ScaleValue.h"
#include "core/Point3.h"
#include "core/Quat.h"
#include "core/Tab.h"
#include "core/WStr.h"
#include "noderef/RefModifier.h"
#include "noderef/RefNodeError.h"
#include "noderef/RefNodeRareLists.h"
#include "noderef/RefNodeInterface.h"
#include "noderef/RefNodeOverride.h"
#include "noderef/CyclicLinksRestore.h"
#include "records/RefBase.h"
#include "scene/INode.h"

#include <memory>
#include <vector>

class IDerivedObject;
class ILayer;
class INode;
class INodeDisplayControl;
class ModContext;
class Modifier;
class Mtl;
class RefModsRestore;
struct RefModsRestoreLists;

// A rotation as the skin pose holds it: four floats and the rotation-order
// code (0: the first three floats are XYZ Euler angles; other codes as the
// host's rotation values define them).
struct SkinPoseRotation {
  float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  USHORT order = 0;
  bool operator==(const SkinPoseRotation&) const = default;
};

class RefNode : public RefBase, public RefNodeInterface {
public:
  // Chunk ids (RefNodeChunks.cpp).
  static constexpr USHORT kLoadedChunk = 7;
  static constexpr USHORT kRecordNameChunk = 8;
  static constexpr USHORT kOverrideFlagsChunk = 10;
  static constexpr USHORT kOverriddenNameChunk = 11;
  static constexpr USHORT kChildCountChunk = 12;
  static constexpr USHORT kGroupFlagsChunk = 13;
  static constexpr USHORT kObjectOffsetChunk = 14;
  static constexpr USHORT kSkinPoseChunk = 15;
  static constexpr USHORT kWireColorChunk = 16;
  static constexpr USHORT kDisplayChunk = 17;
  static constexpr USHORT kRenderChunk = 18;
  static constexpr USHORT kUserPropsChunk = 19;
  static constexpr USHORT kBoneChunk = 20;
  static constexpr USHORT kTMLocksChunk = 0x28;
  static constexpr USHORT kExclLightCountChunk = 0x29;
  static constexpr USHORT kCategoryChunk = 0x2A;
  static constexpr USHORT kSelectionSetsChunk = 0x2B;
  static constexpr USHORT kExclHoldersChunk = 0x2C;
  // The links kept by handle: the parent's object index; the count, then the
  // children's object indices (-1 for one the file does not hold).
  static constexpr USHORT kCyclicParentChunk = 0x2D;
  static constexpr USHORT kCyclicChildrenChunk = 0x2E;
  // Present (empty) on a record whose node was made here and joined the
  // reference (AdoptNode).
  static constexpr USHORT kAdoptedChunk = 0x2F;
  // Modifier-record chunks (RefNodeModsChunks.cpp).
  static constexpr USHORT kWSRefModsChunk = 0x15;
  static constexpr USHORT kOSRefModsChunk = 0x16;
  static constexpr USHORT kWSRefModChunk = 0x17;
  static constexpr USHORT kOSRefModChunk = 0x18;
  static constexpr USHORT kWSNullRefModChunk = 0x19;
  static constexpr USHORT kOSNullRefModChunk = 0x1A;
  static constexpr USHORT kDeletedModsChunk = 0x1C;
  static constexpr USHORT kDeletedModChunk = 0x1D;
  static constexpr USHORT kRenamedModsChunk = 0x1E;
  static constexpr USHORT kRenamedModChunk = 0x1F;
  static constexpr USHORT kToggledModsChunk = 0x20;
  static constexpr USHORT kToggledModChunk = 0x21;
  static constexpr USHORT kModCountsChunk = 0x24;

  // The animatable flag that marks a record whose modifier lists are already
  // snapshot for the current hold (HoldModRecords).
  static constexpr DWORD kModsHeldFlag = 0x1000;

  // Files written before this version may list a selection set twice.
  static constexpr float kUniqueSelectionSetsVersion = 10318.0f;

  // Group flags (groupFlags): the node is a group head, a group member, and
  // the open forms of both.
  static constexpr BYTE kGroupHead = 0x1;
  static constexpr BYTE kGroupMember = 0x2;
  static constexpr BYTE kGroupHeadOpen = 0x4;
  static constexpr BYTE kGroupMemberOpen = 0x8;

  // Display flags (displayFlags): hidden, frozen; 0x4..0x1000 the eleven
  // display switches, 0x2000 the display interface's switch
  // (RefNodeProperties.h).
  static constexpr USHORT kDisplayHidden = 0x1;
  static constexpr USHORT kDisplayFrozen = 0x2;

  // Bone flags (boneFlags): 0x1 bone on; 0x2, 0x4, 0x10 further switches.
  static constexpr BYTE kBoneOn = 0x1;

  // Category codes for Advanced Reset (CaptureCategory).
  static constexpr int kCategoryBone = 0x28BF6E8D;
  static constexpr int kCategoryParticles = -253;

  // Advanced Reset flag bits (Reset).
  static constexpr int kResetSelectedNode = 0x2;
  static constexpr int kResetBaseObject = 0x800;
  static constexpr int kResetModifiers = 0x1000;
  static constexpr int kResetTransform = 0x2000;
  static constexpr int kResetMaterial = 0x4000;
  static constexpr int kResetObjectProperties = 0x8000;
  static constexpr int kResetParenting = 0x10000;
  static constexpr int kResetName = 0x20000;
  static constexpr int kResetLayer = 0x40000;

  // An empty record (the class descriptor and Clone): every pointer null,
  // every table empty, loaded 0, the rotations the identity, the scale
  // factors 0. Registers the scene-reset callback.
  RefNode();
  // The record of a merged node: loaded 1, reference 0 := node (which
  // captures the properties), recordName := the node's name, then the
  // RefAnims. A null node leaves an unloaded empty record. A failure is
  // thrown as "Error Creating RefNode" through ThrowRefNodeError.
  RefNode(INode* node, KelvaronsHelper* owner);
  // Unregisters the callback, drops every reference, frees the modifier
  // records.
  ~RefNode() override;

  // Host operations.
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
  using RefBase::GetInterface;
  BaseInterface* GetInterface(Interface_ID id) override;
  // TRUE for i >= B while Loading: a transfer of references during a load
  // moves the node-specific references, never the node or the RefAnims.
  BOOL CanTransferReference(int i) override;
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  // Below B the RefBase part; setting reference 0 to a target captures the
  // properties whose bits are clear.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A read error empties the RefAnim table and answers the error.
  IOResult Load(ILoad* iload) override;
  // Weak only while a stripping operation runs on a reference that does not
  // persist: then the node, the lights, the holders and RefAnims without
  // override bits are weak; what the overrides added stays real.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  BOOL ShouldPersistWeakRef(RefTargetHandle) override { return FALSE; }
  // A file written before such links were kept by handle holds the parent or
  // a child as a reference that closes a cycle: the record keeps it by
  // handle. Any other slot: FALSE.
  BOOL KeepLinkWithoutReference(int which, RefTargetHandle target) override;
  // A new record with the overrides and the values they need (not children,
  // locks, exclusion data, category, selection sets); a parent RefNode is
  // replaced by its clone once the whole clone is done.
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Learns the node's local changes while Idle (outside undo and redo) and,
  // restricted, while Loading (RefNodeLearning.cpp). A failure never reaches
  // the host's dispatch: it goes to the listener on a line beginning
  // "\nError". Always answers REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  // Record operations (RefBase).
  // Captures every property whose override bit is clear; runs whenever
  // reference 0 is set to a node (RefNodeCapture.cpp).
  void CaptureProperties() override;
  // Before an unload, a save or a duplicate: compares what no message reports
  // and leaves the record unloaded, except for the pre-save of a persistent
  // reference; then judges whether local objects depend on the node, unless
  // a JudgedAfterCollect lives. A failure is thrown as "Error Collecting
  // RefNode".
  void Collect() override;
  // While one lives, Collect leaves the local-dependents judgement to its
  // caller, which judges every record once all have collected
  // (RememberOverrides): a judgement made earlier would be made again. Nests.
  class JudgedAfterCollect {
  public:
    JudgedAfterCollect() : outer_(judgedAfter_) { judgedAfter_ = true; }
    ~JudgedAfterCollect() { judgedAfter_ = outer_; }
    JudgedAfterCollect(const JudgedAfterCollect&) = delete;
    JudgedAfterCollect& operator=(const JudgedAfterCollect&) = delete;

  private:
    friend class RefNode;
    bool outer_;
    static inline bool judgedAfter_ = false;
  };
  void Remember() override;
  // After a save or a duplicate: puts back what Collect and
  // CollectLocalDependentNode changed.
  void RestoreAfterSave() override;
  // Which RefAnims a reset of these flags resets: by the first number of the
  // record's path (base object, modifiers, transform, object properties).
  BOOL ShouldResetRefAnim(RefAnim* record, int flags) override;
  // Re-applies the node overrides in their fixed order onto the current
  // node, then the RefAnims, the recorded children last. A failure is thrown
  // as "Error Overriding RefNode" with the step label of the failing
  // override. Nothing without a node.
  void Override() override;
  // Re-targets the record to a freshly merged node (never null): moves every
  // transferable reference from the old node to the new one, tells the new
  // node's dependents REFMSG_KV_NODE_RETARGETED, re-applies, rebuilds the
  // RefAnims and deletes the old node. A failure is thrown as "Error Updating
  // RefNode" with the step reached.
  void Update(ReferenceTarget* newTarget) override;
  // Advanced Reset: unless flags has kResetSelectedNode, nothing unless
  // flags has the bit of the record's category; then clears the overrides
  // the parameter bits choose (undoably) and resets the chosen RefAnims.
  void Reset(int flags) override;
  // Node name := prefix + "_" + the base name (the overridden name with
  // OverrideName, else the record name); nothing with NameUnprefixed.
  void ApplyNamePrefix(const MCHAR* prefix) override;
  BOOL IsOverridden() override;
  void PrintInfo(int mode) override;
  MSTR GetInfo() override;
  MSTR GetTypeName() override;

  // ---- Modifier records (RefNodeMods.cpp): the lists and their slots.
  // Append or insert (at the end when pos is at or past the count) the entry
  // CreateRefModifier makes, and reference mod through its slot.
  void AddWSRefModifier(ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void AddOSRefModifier(ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void InsertWSRefModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void InsertOSRefModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  // The entry at pos (when there is one) gives way to a new one in the same
  // slot.
  void ReplaceWSModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void ReplaceOSModifier(int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  // Entry pos references target instead.
  void SetWSModifierReference(int pos, ReferenceTarget* target);
  void SetOSModifierReference(int pos, ReferenceTarget* target);
  // The modifier and ModContext an entry stands for: a carrier's modifier 0
  // with its ModContext 0, a modifier with the entry's copy; else false.
  static bool GetModifierAndContext(RefModifier* entry, Modifier*& mod, ModContext*& mc);
  // The state of the entry that holds mod (world-space modifiers in
  // WSRefMods, others in OSRefMods); 0 when none does.
  int GetModifierState(Modifier* mod);
  // One undo snapshot of the lists per hold (RefModsRestore).
  void HoldModRecords();

  const RefModifierList& GetWSRefMods() const { return wsRefMods_; }
  const RefModifierList& GetOSRefMods() const { return osRefMods_; }
  const Tab<ModDeleted*>& GetDeletedMods() const { return RareLists().deletedMods; }
  const Tab<ModChangedName*>& GetRenamedMods() const { return RareLists().renamedMods; }
  const Tab<ModChangedToggles*>& GetToggledMods() const { return RareLists().toggledMods; }
  int GetWSModCount() const { return wsModCount_; }
  int GetOSModCount() const { return osModCount_; }

  // ---- Monitoring (RefNodeModsMonitor.cpp).
  // Builds both lists from the live stacks (the constructor). Failures are
  // reported as "Error Monitoring Modifiers in RefNode".
  void MonitorModifiers();
  // A switch change or a rename of the modifier of entry i of the world-space
  // (worldSpace) or object-space list.
  void RecordModToggles(bool worldSpace, int i);
  void RecordModRename(bool worldSpace, int i);
  // REFMSG_MODIFIER_ADDED from the node: an added, deleted or replaced
  // modifier.
  void OnModifierStackChanged();
  // The object-space structure check of the node's structure messages.
  void CompareOSModifiers();
  void RetargetBaseObjectRefAnims();
  // The Cloth kind's hook: the local stack replaces the referenced one.
  void MarkModsReplaced();
  // Before an unload: local modifiers with local data go into carriers.
  // Failures are reported as "Error Collecting Modifiers in RefNode".
  void CollectModifiers();
  // After a save: the entries reference their modifiers again.
  void FixModifierReferences();
  void MarkModsFullStack();
  void RemonitorModifiers();

  // ---- Re-apply and reset (RefNodeModsOverride.cpp).
  // Puts the recorded modifier changes onto the current node. Failures are
  // reported as "Error Overriding Modifiers in RefNode". The
  // overriding-modifiers flag and notOverridingMods are put back whatever
  // happens.
  void OverrideModifiers();
  void ResetModifiers();
  void RestoreModifiers();
  // Whether a record's modifier re-apply runs now (process-wide).
  static BOOL IsOverridingModifiers();
  BOOL IsNotOverridingMods() const { return notOverridingMods_; }

  // ---- Shared stacks (RefNodeModsShared.cpp).
  // Takes over the change records of a record that shares a level of this
  // node's object-space stack: this node's own levels above the shared one,
  // or -1 when no sharing record (with ModsModified) was found. top and
  // worldSpace are the node's object reference and world-space derived
  // object as they are now: the callers have read them already.
  int MergeInstanceModRecords(Object* top, ReferenceTarget* worldSpace);

  // The "RefNode" mixin (one descriptor serves both mixin parts).
  FPInterfaceDesc* GetDesc() override;
  int NumRefAnims() override { return RefBase::NumRefAnims(); }
  ReferenceTarget* GetRefAnim(int index) override { return RefBase::GetRefAnim(index); }
  MSTR GetName() override { return recordName_; }
  // recordName := name; renames the node (with the owner's prefix) when the
  // record has a node and an owner and the name is not overridden.
  void SetName(const MSTR& name) override;

  // The node (reference 0), or null. Inline: every pass over the records
  // asks each for its node, often more than once.
  INode* GetNode() {
    ReferenceTarget* target = BaseSlotTarget();
    return target && target->SuperClassID() == BASENODE_CLASS_ID ? static_cast<INode*>(target) : nullptr;
  }
  const MSTR& GetRecordName() const { return recordName_; }
  BOOL IsLoaded() const { return loaded_; }
  // Whether the last collect found the record loaded and with its node: the
  // records whose state it learned.
  BOOL CollectedLoaded() { return loadedRemembered_ && GetNode(); }
  // The node was made here and joined the reference; the file does not hold
  // it, so no load brings it back: the record stays loaded through unloads
  // and saves, and the node keeps its object, transform and material.
  BOOL IsAdopted() const { return adopted_; }
  void AdoptNode() { adopted_ = TRUE; }

  // Override bits.
  DWORD GetOverrideFlags() const { return overrideFlags_; }
  int TestOverrideFlag(DWORD mask) const { return static_cast<int>(overrideFlags_ & mask); }
  // Sets (on) or clears mask; with undoable and the hold on, undoable.
  void SetOverrideFlag(DWORD mask, BOOL on, BOOL undoable);
  BOOL IsModsReplaced() const { return TestOverrideFlag(ModsReplaced) != 0; }
  BOOL IsLayerOverridden() const { return TestOverrideFlag(OverrideLayer) != 0; }
  BOOL HasLocalDependents() const { return TestOverrideFlag(RefNodeOverride::HasLocalDependents) != 0; }

  // The exclusion scans (ExclusionBookkeeping) report every light and holder
  // that names the node; null arguments are ignored, nothing is referenced.
  void AddFoundExclLight(ReferenceTarget* light);
  void AddFoundExclHolder(ReferenceTarget* holder, int listIndex);
  int GetExclHolderRefIndex(int i);
  int GetObjLocDepRefIndex();

  // Named selection sets: AddSelectionSet records membership of set index
  // (setting OverrideSelectionSets, undoable); RemoveSelectionSet follows the
  // deletion of set index on an unloaded record (nothing while loaded).
  void AddSelectionSet(int index);
  void RemoveSelectionSet(int index);
  // Drops every recorded set (undoable flag change), before the sets are
  // learnt afresh from the scene.
  void ForgetSelectionSets();
  const Tab<int>& GetSelectionSets() const { return selectionSets_; }

  // Removes null entries of the children table, last to first.
  void PurgeNullChildren();
  // The recorded local children: the referenced ones (entries may be null),
  // then those kept by handle that still exist.
  Tab<INode*> GetChildren() const;
  // The recorded parent: a parent RefNode, a local node, or null; referenced
  // or kept by handle.
  ReferenceTarget* GetRecordedParent() const;
  // Makes parent (a node, a parent record, or null) the recorded parent:
  // referenced, or kept by handle when the reference would close a cycle.
  // Undoable while the hold is on.
  void RecordParent(ReferenceTarget* parent);
  // References the node's current layer in the layer slot.
  void SetLayerReference();

  // The user renamed the node: records the name as overridden (OverrideName,
  // undoable) without the owner's prefix; a name without the prefix sets
  // NameUnprefixed, after which names are stored unchanged.
  void SetOverriddenName(const MSTR& newName);

  // The load's relink, once every merged node found its record: the node
  // goes under its recorded parent as ApplyOverrideParent puts it, and a
  // parent record still unloaded then keeps its stand-in, which takes it.
  void RelinkToRecordedParent();
  // The node takes its recorded local children back (those already under it
  // stay as they are). A child refused while the node still hung below it,
  // before the merged links were turned back, gets its place in the relink.
  void RelinkRecordedChildren();

  // The apply steps of Override, one per override bit; each reads the
  // record's current node and does nothing without one.
  void ApplyOverrideName();
  void ApplyOverrideMaterial();
  void ApplyOverrideParent();
  void ApplyOverrideGrouping();
  void ApplyOverrideLayer();
  void ApplyOverrideObjectOffsetTM();
  void ApplyOverrideSkinPose();
  void ApplyOverrideWireColor();
  void ApplyOverrideHidden();
  void ApplyOverrideFrozen();
  void ApplyOverridePropsDisplay();
  void ApplyOverridePropsRender();
  void ApplyOverridePropsUser();
  void ApplyOverridePropsBone();
  void ApplyOverrideTMLocksFlags();
  void ApplyOverrideExclList();
  void ApplyOverrideExclListMisc();
  void ApplyOverrideSelectionSets();
  void ApplyOverrideObjLocDep();
  void ApplyOverrideChildren();

  // Change learning (RefNodeLearning.cpp, RefNodeCapture.cpp). Each single
  // capture fills its fields from the node it is handed (the record's own),
  // does nothing without a node and sets no bit. The pairing of every display, render and bone setting with
  // its host getter and setter is RefNodeProperties.h, shared with the
  // re-apply.
  void CaptureObjectOffset(INode* node);
  void CaptureSkinPose(INode* node);
  void CapturePropsDisplay(INode* node);
  void CapturePropsRender(INode* node);
  // The same with the node's display interface (null when it has none),
  // read once by the baseline capture for both.
  void CapturePropsDisplay(INode* node, INodeDisplayControl* control);
  void CapturePropsRender(INode* node, INodeDisplayControl* control);
  // The bits the display interface holds; nothing without the interface.
  void CaptureDisplayInterfaceBit(INodeDisplayControl* control);
  void CaptureRenderInterfaceBits(INodeDisplayControl* control);
  void CapturePropsUser(INode* node);
  void CaptureTMLocks(INode* node);
  void CaptureWireColor(INode* node);
  void CaptureHidden(INode* node);
  void CaptureFrozen(INode* node);
  void CapturePropsBone(INode* node);
  void CaptureGroupFlags(INode* node);
  // base: the node's base object when the caller found it already.
  void CaptureCategory(INode* node, Object* base = nullptr);
  // The collect comparisons: each sets its bit (undoable) on a difference.
  // The collect reads its node once and hands it on: reading the slot asks
  // the target its class each time.
  void CollectObjectOffset(INode* node);
  void CollectSkinPose(INode* node);
  void CollectPropsUser(INode* node);
  void CollectTMLocks(INode* node);
  // The exclusion lists' collect, for a record that has its rare lists.
  void CollectExclLights();
  void CollectExclHolders();
  // Answers the node's base object when the chain's search went down to
  // it, else null: the category's capture right after needs it too.
  Object* CollectObjLocDep(INode* node);
  void UpdateLocalDependents();
  void CollectLocalDependentNode(Tab<INode*>& nodes);
  // The message tables behind NotifyRefChanged's gate: messages from the
  // node, and from the record's other targets.
  void LearnNodeMessage(PartID partID, RefMessage message);
  void LearnOtherMessage(RefTargetHandle hTarget, PartID partID, RefMessage message);

protected:
  // Both mixin parts answer the "RefNode" functions.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override {
    return RefNodeInterface::_dispatch_fn(fid, t, result, p);
  }

private:
  friend class PostPatchParent;
  friend class RefModsRestore;
  friend class CyclicLinksRestore;
  friend class MaterialCaptureRestore;
  friend void ThrowRefNodeError(RefNode* record, INode* node, MSTR message, int step, const MAXException* inner);

  // The state ThrowRefNodeError leaves a failed record in: unloaded and
  // without node.
  void LeaveAfterFailure();

  // Told through LiveRefNodes before the scene goes away: drops the node.
  // Never throws.
  friend class LiveRefNodes;
  void DropNodeForSceneReset();
  // Told through LiveRefNodes after a scene file failed to open, the scene
  // from before still there: takes back the node it dropped. Never throws.
  void TakeBackNode(INode* node);

  // The parent step of ApplyOverrideParent and RelinkToRecordedParent:
  // standInsStay lets a parent record that is not loaded take the node onto
  // its stand-in.
  void AttachToRecordedParent(bool standInsStay);

  // GetReference and SetReference for the slots from B on, given the index
  // past B (the getter's is negative for a negative slot).
  RefTargetHandle NodeSlot(int i);
  // NodeSlot from the exclusion lights on, given the index past the
  // modifiers, for a record with the rare block.
  RefTargetHandle ExclusionSlot(int i);
  void SetNodeSlot(int i, RefTargetHandle rtarg);

  // Reference layout.
  int RefBaseCount() const { return BaseSlotCount(); }
  int MaterialRef() { return RefBaseCount(); }
  int ParentRef() { return RefBaseCount() + 1; }
  int FirstChildRef() { return RefBaseCount() + 2; }
  int LayerRef() { return FirstChildRef() + children_.Count(); }
  int FirstWSModRef() { return LayerRef() + 1; }
  int FirstOSModRef() { return FirstWSModRef() + wsRefMods_.Count(); }
  int FirstExclLightRef() { return FirstOSModRef() + osRefMods_.Count(); }
  int ObjLocDepRef() { return FirstExclLightRef() + RareLists().lights.Count(); }
  int FirstExclHolderRef() { return ObjLocDepRef() + 1; }

  // The re-apply of Update: the override sequence without the error wrap.
  void OverrideSteps(int& step);
  // With ModsReplaced: the old node's stack goes over the new node's base
  // object and becomes the new node's object.
  void MoveReplacedStack(INode* oldNode, INode* newNode);
  // The rarely used lists, empty while the record has no block; the second
  // makes it.
  const RefNodeRareLists& RareLists() const { return rareLists_ ? *rareLists_ : kNoRefNodeRareLists; }
  RefNodeRareLists& RareListsToChange();
  // Brings the holders' list indices to the length of the holders (new
  // entries 0).
  void PadExclHolderLists();

  // Live learning (RefNodeLearning.cpp): the gate by operation state, and
  // the rows of the node-message table.
  void LearnMessage(RefTargetHandle hTarget, PartID partID, RefMessage message);
  // Sets mask when it is clear.
  void SetOverrideOnce(DWORD mask, BOOL undoable);
  void LearnStructureChange(PartID partID);
  void LearnMaterialChange(INode* node);
  void LearnRenderChange();
  void LearnDisplayChange(PartID partID);
  // An undo or redo changed a property of the node: the captured value
  // follows it, learning nothing.
  void FollowRestoredProperties(PartID partID, RefMessage message);
  void LearnParentChange(INode* node);
  void LearnChildAdded(INode* child);
  // The links kept by handle: one undo record per change while holding.
  void HoldCyclicLinks();
  // Drops the kept children that are no longer the node's children or that
  // have records of their own (no message tells of either).
  void CollectCyclicChildren(INode* node);
  // The rows of the other-target table for modifiers of the entries.
  void LearnModifierMessage(RefTargetHandle hTarget, RefMessage message);

  // Modifier records (RefNodeMods*.cpp).
  RefModifierList& ModList(bool worldSpace) { return worldSpace ? wsRefMods_ : osRefMods_; }
  int ModSlot(bool worldSpace, int pos) { return (worldSpace ? FirstWSModRef() : FirstOSModRef()) + pos; }
  // References target through an entry's slot. The hold does not record
  // it: slots move as entries come and go, so the snapshot of the lists
  // (RefModsRestore) gives the references back with the lists.
  void SetModSlot(bool worldSpace, int pos, ReferenceTarget* target);
  void InsertRefModifier(bool worldSpace, int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void ReplaceRefModifier(bool worldSpace, int pos, ReferenceTarget* mod, int index, BYTE state, const MCHAR* name);
  void InsertSeparator(int pos);
  // Drops the entry's reference, deletes it and removes it from its list.
  void RemoveRefModifier(bool worldSpace, int pos);
  // Drops every entry of a list.
  void ClearRefModifiers(bool worldSpace);
  void FreeModifierRecords();
  // Deletes the records of local changes to the file's modifiers.
  void FreeModChanges();
  // Undo and redo of the lists: every entry's slot references its modifier
  // again (one that no longer exists leaves the entry without one).
  void PutModRecords(const RefModsRestoreLists& lists);
  // The modifier-record chunks (RefNodeModsChunks.cpp), written between the
  // transform locks and the light count.
  IOResult SaveModChunks(ISave* isave);
  IOResult LoadModChunk(ILoad* iload, USHORT id);
  static bool IsModChunk(USHORT id);
  // Once the whole file is in: the file keeps no entry's index or switches,
  // so both are read back from the stack (RefNodeModsChunks.cpp).
  void RestoreModEntriesFromStack();
  // Advanced Reset of modifiers over levels shared with other nodes of the
  // same reference: each level once per operation (ModsResetFlag).
  void PropagateModifierReset();
  // The first path number of the "Mods" and "BO" records.
  static constexpr int kModsPathNumber = 2;
  static constexpr int kBaseObjectPathNumber = 4;
  // The position of entry i's modifier among the modifiers of the whole
  // stack, from 1 at the bottom.
  int ModPosition(bool worldSpace, int i);
  void CompareModStacks();
  void RemonitorAfterStackChange();
  void RemonitorModsFull();
  void RemonitorModsPartial();
  // Drops the "Mods" records of every object-space entry with a modifier.
  void DropOSModRefAnims();
  // Makes and adds one "Mods" record for mod at position.
  RefAnim* GetModRefAnim(Modifier* mod, int position);
  // Moves the "Mods" records of entry's modifier from position by delta;
  // FALSE when the entry stands for no modifier.
  BOOL RenumberModRefAnim(RefModifier* entry, int position, int delta);
  void CallClothHooks(const Tab<RefAnim*>& records);
  // Entry pos's local modifier, modifier i of level: into a carrier with its
  // ModContext when that has local data, else a copy of the ModContext.
  void ParkLocalModifier(bool worldSpace, IDerivedObject* level, int i, int pos);
  // The object-space and world-space parts of OverrideModifiers.
  void OverrideModifierSteps();
  void OverrideWorldSpace(const std::vector<MSTR>& names, const std::vector<int>& order, int osTotal);
  void OverrideObjectSpace(const std::vector<MSTR>& names, const std::vector<int>& order, int merge);
  // A local modifier of an entry put back on the node's stack: at the top of
  // level (made over the base object when null) or before index before.
  void PutLocalModifier(bool worldSpace, int pos, IDerivedObject*& level, int before);

  MSTR recordName_;
  // The record's place in LiveRefNodes.
  std::size_t liveSlot_ = 0;
  BOOL loaded_ = FALSE;
  BOOL loadedRemembered_ = FALSE;
  BOOL adopted_ = FALSE;
  DWORD overrideFlags_ = 0;
  // What the slots past the RefBase part read, together after the flags:
  // the host searches every slot of a record each time it releases one of
  // its targets, and the unload's deletion of the nodes meets each record
  // cold, in a scene far larger than the cache.
  Mtl* material_ = nullptr;
  ReferenceTarget* parent_ = nullptr;
  Tab<INode*> children_;
  ILayer* layer_ = nullptr;
  std::unique_ptr<RefNodeRareLists> rareLists_;
  ReferenceTarget* objLocDepObject_ = nullptr;
  RefModifierList osRefMods_;
  RefModifierList wsRefMods_;
  MSTR overriddenName_;
  CyclicLinks cyclicLinks_;
  Point3 objectOffsetPos_{0.0f, 0.0f, 0.0f};
  Quat objectOffsetRot_;
  ScaleValue objectOffsetScale_{Point3(0.0f, 0.0f, 0.0f)};
  Point3 skinPosePos_{0.0f, 0.0f, 0.0f};
  SkinPoseRotation skinPoseRot_;
  ScaleValue skinPoseScale_{Point3(0.0f, 0.0f, 0.0f)};
  DWORD wireColor_ = 0;
  USHORT displayFlags_ = 0;
  BYTE displayValues_[2] = {0, 0};
  DWORD renderFlags_ = 0;
  int renderInts_[5] = {0, 0, 0, 0, 0};
  float renderFloats_[9] = {};
  MSTR userProps_;
  // The narrow members together, out of the pointers' way: a record is
  // made for every merged node.
  BYTE groupFlags_ = 0;
  BYTE boneFlags_ = 0;
  BYTE boneValues_[2] = {0, 0};
  USHORT tmLocks_ = 0;
  int category_ = 0;
  Tab<int> selectionSets_;
  INode* setAsideNode_ = nullptr;
  int wsModCount_ = 0;
  int osModCount_ = 0;
  BOOL notOverridingMods_ = TRUE;
  BOOL baseObjectMayChange_ = FALSE;
};

// The record that stands for anim when it is a RefNode, else null.
RefNode* FindRefNode(Animatable* anim);

ClassDesc2* GetRefNodeDesc();

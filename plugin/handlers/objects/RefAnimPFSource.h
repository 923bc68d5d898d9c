// RefAnimPFSource: the record kind that follows a particle-system source
// (sourceKind 1) or one of its events, an action list (sourceKind 0). It
// notices the user's local edits of the tracked action list (actions added,
// actions switched on or off) and, for a source, of its wiring (events
// wired to it, wires removed), keeps them as entries of its own and puts
// them onto the freshly merged system after a reload (PostOverride).
// Actions removed locally are forgotten.
//
// References: 0 the tracked object; 1 the record's node, taken at Collect;
// then the node of every added action (2 + position), then every locally
// wired event's node (2 + number of added actions + position).
//
// Duplicates: while a reference is duplicated the record parks the system
// (its node holds an empty object, its action nodes holders), so the copy
// merges a system of its own; ReleaseExtraRefs puts everything back.
//
// Persistence: 0x29 the base chunks, 0x2A the kind, then count and entry
// chunks of the toggled (0x2B/0x2C), added (0x2D/0x2E) and deleted-wire
// (0x30/0x31) tables, 0x2F the number of wired events, and, with the owning
// reference's PersistRef on, the monitored table (0x34/0x35). An absurd
// count fails the load; a failed load empties every table.
#pragma once

#include "handlers/objects/PFSourceEntries.h"
#include "records/RefAnim.h"

#include <vector>

class IPFActionList;
class IPFActionListSet;
struct NotifyInfo;

class RefAnimPFSource : public RefAnim {
public:
  static constexpr USHORT kSourceKindChunk = 0x2A;
  static constexpr USHORT kToggledCountChunk = 0x2B;
  static constexpr USHORT kToggledChunk = 0x2C;
  static constexpr USHORT kAddedCountChunk = 0x2D;
  static constexpr USHORT kAddedChunk = 0x2E;
  static constexpr USHORT kConnectionCountChunk = 0x2F;
  static constexpr USHORT kDeletedCountChunk = 0x30;
  static constexpr USHORT kDeletedChunk = 0x31;
  static constexpr USHORT kMonitoredCountChunk = 0x34;
  static constexpr USHORT kMonitoredChunk = 0x35;

  // sourceKind: 1 for a particle-system source, 0 for an action list.
  explicit RefAnimPFSource(int sourceKind);
  // Unregisters every host callback the record may still hold.
  ~RefAnimPFSource() override;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  // Reference 0 set outside operations registers the re-bind after a scene
  // is opened.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The tracked object only while the duplicate detach is in force;
  // everything else always.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  // LocDep (mask 4 alone) is never set on this kind.
  void SetFlag(int mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void ReleaseExtraRefs() override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  // Adds the nodes of the added actions, each once.
  void PreOverrideHook(Tab<INode*>& nodes) override;
  BOOL IsModified() override { return FALSE; }
  int KindCode() override;
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  int GetSourceKind() const { return sourceKind; }
  const ToggledActions& GetToggledActions() const { return toggledActions; }
  const AddedActions& GetAddedActions() const { return addedActions; }
  const MonitoredActions& GetMonitoredActions() const { return monitoredActions; }
  const std::vector<INode*>& GetAddedConnections() const { return addedConnections; }
  const DeletedConnections& GetDeletedConnections() const { return deletedConnections; }
  INode* GetDetachedNode() const;

  // The undo records' access: deep copies in and out.
  PFActionTables CopyActionTables() const;
  void SetActionTables(const PFActionTables& tables);
  void SetDeletedConnections(const DeletedConnections& entries);

  static constexpr Class_ID kClassID = RefAnimClassID(0x30016);

private:
  static void PostOpenProc(void* param, NotifyInfo* info);
  static void PostSaveProc(void* param, NotifyInfo* info);
  static void ForgetNodeProc(void* param, NotifyInfo* info);
  static void UnwrapActionsProc(void* param, NotifyInfo* info);

  IPFActionList* ActionList();
  IPFActionListSet* ListSet();
  // Rebuilds the monitored table from list, taking out the actions used
  // elsewhere (each taken out of the list).
  void SyncMonitored(IPFActionList* list, ReferenceTarget* object);
  bool IsUsedElsewhere(INode* action, ReferenceTarget* object);
  void TakeSnapshot();
  void CheckActivation();
  void CheckActions();
  void CheckConnections(bool recordDeletions);
  // Takes out of the tracked list every action used elsewhere (a reload's
  // fresh nodes took them over).
  void StripUsedElsewhere();
  void MarkChanged();
  int AddedRef(std::size_t position) const { return 2 + static_cast<int>(position); }
  int ConnectionRef(std::size_t position) const { return 2 + static_cast<int>(addedActions.size() + position); }
  void RemoveAddedAt(std::size_t position);
  void ClearEntries();
  IOResult LoadEntryChunk(ILoad* iload, USHORT id);
  void UnregisterCallbacks();

  int sourceKind;
  int detachActive = 0;
  AnimHandle detachedNode = 0;
  INode* sourceNode = nullptr;
  ToggledActions toggledActions;
  AddedActions addedActions;
  MonitoredActions monitoredActions;
  std::vector<INode*> addedConnections;
  DeletedConnections deletedConnections;
  std::vector<AnimHandle> connectionSnapshot;
  // The record's own edits of the list must not be learnt as the user's.
  bool editing = false;
};

// The name a particle-system record shows and searches for an action or
// event node: the name its node record keeps, else the node's own.
MSTR PFDisplayName(INode* node);

ClassDesc2* GetRefAnimPFSourceDesc();

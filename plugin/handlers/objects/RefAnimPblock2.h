// RefAnimPblock2: the record kind that follows a parameter block 2 of a
// merged object, modifier, material, controller or custom attribute, and the
// parameters edited in it.
//
// An edit of a parameter while the system is idle is kept as a value record
// (Pblock2Param.h) in OverriddenParams, saved with the scene, and written
// into the freshly merged block after a reload; parameters nobody edited
// follow the file. A table parameter whose entry count changes is taken by
// the record's mode: 0 gives the block up to its parent (the owner record
// keeps the parent as Modified), 1 keeps the count (OverriddenTabs) and every
// entry, 2 keeps only the edited entry. A reference-type parameter pointed
// at another object becomes a sub-record of the owner record.
//
// References: 0 the block (never a real dependency: the values are kept
// here, not in the block), 1 the block's owner, taken at collect time while
// local objects depend on the block, so that they survive the unload.
// Neither moves with a reference transfer.
#pragma once

#include "handlers/objects/Pblock2Param.h"
#include "records/RefAnim.h"

#include <memory>
#include <vector>

class IParamBlock2;

class RefAnimPblock2 : public RefAnim {
public:
  // Scene-file chunks after the wrapped base chunks.
  static constexpr USHORT kParamsChunk = 0x2A;
  static constexpr USHORT kTabsChunk = 0x2B;
  static constexpr USHORT kModeChunk = 0x2C;
  static constexpr USHORT kHoldChunk = 0x2D;

  // mode: how a change of a table parameter's entry count is taken (0, 1, 2).
  explicit RefAnimPblock2(BYTE mode);
  // Drops the references, then frees both lists and the snapshots.
  ~RefAnimPblock2() override;

  Class_ID ClassID() override { return kClassID; }
  BOOL CanTransferReference(int i) override;
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  // Index 0 (and below) stores the block and snapshots it; 1 the owner.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A read error other than the end of the data empties OverriddenParams.
  IOResult Load(ILoad* iload) override;
  // FALSE for the block; for the owner, TRUE exactly while LocDep is set.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // Learns parameter edits of the block while idle; keeps the snapshots
  // current in every state. Answers REF_STOP; nothing escapes.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // Mode, HoldOnOverride and both lists are copied; the owner (and through
  // it the block) only while LocDep is set.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Before an unload: the base LocDep test, the block's owner kept while
  // LocDep is set, and target changes of owner-held reference parameters.
  void Collect(Animatable* root) override;
  // After a reload: the kept counts, then the kept values, into the block
  // the path leads to below root (inside one hold "Override" for the 0x30036
  // kind when no hold is open), then the record tracks that block and lets
  // the old block's owner go.
  void Override(Animatable* root) override;
  // Moves local dependents of the old block (not its own owner) to newBlock.
  void OverrideLocDep(ReferenceTarget* newBlock) override;
  // By mode: 0 gives 0x230004 (0x30036 while HoldOnOverride is set), 1 gives
  // 0x230029, 2 gives 0x23002A, any other mode 0x230004.
  int KindCode() override;
  // Always FALSE: the lists decide what is applied.
  BOOL IsModified() override { return FALSE; }
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  // Records or refreshes the value of one parameter entry.
  void AddOverriddenParam(ParamID id, int tabIndex);
  // Has the owner record keep the current target of a reference-type entry
  // (tabIndex -1 for a parameter that is not a table) as a sub-record.
  void RecordRefOverride(ParamID id, int tabIndex);
  // A changed entry count of a table parameter, by mode; TRUE when taken.
  BOOL HandleTabResize(IParamBlock2* block, ParamID id, int paramIndex, int baseType);
  // Rebuilds the table counts and reference snapshots from block.
  void SnapshotRefs(IParamBlock2* block);
  // Refreshes one parameter's count and reference snapshot.
  void SnapshotTabCount(IParamBlock2* block, ParamID id, int paramIndex);
  static BOOL IsRefParamType(int type);

  // The code-variant switch; the record factory sets it to 1 for code 0x30036.
  void SetHoldOnOverride(int value) { HoldOnOverride = value; }
  // The lists, for their undo records and for readers.
  ParamList& OverriddenParamList() { return OverriddenParams; }
  ParamList& OverriddenTabList() { return OverriddenTabs; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30004);

protected:
  // Bare without a kept parameter or count, with the mode and switch the
  // maker gives its kind; the snapshots, which binding takes afresh, go.
  bool MakeKindBare() override;

private:
  using RefTab = Tab<ReferenceTarget*>;

  IParamBlock2* Block();
  // The snapshot of a parameter index, or null.
  RefTab* Snapshot(int paramIndex);
  // Empties the table counts and reference snapshots.
  void ForgetSnapshots();
  // SnapshotRefs from the first parameter that needs a snapshot, first (a
  // position below described, the positions desc covers of block's n).
  void SnapshotParams(IParamBlock2* block, ParamBlockDesc2* desc, int n, int described, int first);
  RefResult LearnChange(IParamBlock2* block);
  void CatchOwnersRefChanges(IParamBlock2* block);

  // First: it fits in the room the plain record's members leave before the
  // next pointer.
  BYTE TabResizeOverride;
  // Next to the plain record's members: every collect reads the first, and
  // the host reads the owner slot whenever it searches the record's slots,
  // as the unload's deletion of the nodes does with each record cold.
  int HasOwnersRefParams = 0;
  int HoldOnOverride = 0;
  ReferenceTarget* owner_ = nullptr;
  ParamList OverriddenParams;
  ParamList OverriddenTabs;
  Tab<int> TabCounts;
  std::vector<std::unique_ptr<RefTab>> RefSnapshot;
};

ClassDesc2* GetRefAnimPblock2Desc();

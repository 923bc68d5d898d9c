// RefAnimListCtrl: the record kind that follows a list controller (float,
// position, rotation, scale ... lists blending a list of sub-controllers).
// It watches the live list and keeps the four kinds of local change a user
// makes to a referenced list: entries renamed, entries deleted, controllers
// added (inserted or appended), and another active entry. After a reload it
// applies them again, in that order, onto the list the file brings. Values of
// the entries are not its business: the records of the sub-controllers and
// of the weights block keep those.
//
// References: 0 the list, 1 its weights block (watched only), 2 + i the
// controller of added entry i (kept: a local controller survives the unload).
//
// Several records may track one instanced list; the first to re-apply does
// the work and the others copy its tables, so the changes land once.
//
// When an entry is renamed, inserted or removed the record also rewrites the
// recorded paths of its owner's other records below that entry (their names,
// their numbers), so that they still find their animatables after a reload.
//
// Persistence: 0x29 the base chunks, 0x2A active index and changed switch,
// 0x2B the active name, then per table a count chunk and one chunk per entry
// (0x2C/0x2D renamed, 0x2E/0x2F deleted, 0x30/0x31 added); 0x32/0x33 the
// watched entries only for a reference that persists in the scene. A count
// only reserves room (bounded); a failed load empties the tables.
#pragma once

#include "handlers/rigs/ListCtrlTables.h"
#include "records/RefAnim.h"

class IListControl;

class RefAnimListCtrl : public RefAnim {
public:
  static constexpr Class_ID kClassID = RefAnimClassID(0x30008);
  static constexpr int kWeightsRef = 1;
  static constexpr int kFirstAddedRef = 2;

  static constexpr USHORT kActiveChunk = 0x2A;
  static constexpr USHORT kActiveNameChunk = 0x2B;
  static constexpr USHORT kRenamedCountChunk = 0x2C;
  static constexpr USHORT kRenamedChunk = 0x2D;
  static constexpr USHORT kDeletedCountChunk = 0x2E;
  static constexpr USHORT kDeletedChunk = 0x2F;
  static constexpr USHORT kAddedCountChunk = 0x30;
  static constexpr USHORT kAddedChunk = 0x31;
  static constexpr USHORT kMonitoredCountChunk = 0x32;
  static constexpr USHORT kMonitoredChunk = 0x33;

  RefAnimListCtrl() = default;
  // Drops every reference and the tables first.
  ~RefAnimListCtrl() override;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return kFirstAddedRef + static_cast<int>(tables_.added.size()); }
  // Null past the added table.
  RefTargetHandle GetReference(int i) override;
  // 0 while Idle also refreshes the watched entries' names and controllers
  // from the list (a loaded table has neither); past the added table ignored.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // 0 by the base rule, the weights never, added controllers always.
  BOOL CanTransferReference(int i) override;
  // Added controllers always; the list and its weights weakly while the
  // record is Modified and not Replaced, otherwise by the base rule.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // Learns while Idle (during undo and redo only names, from a structure
  // notice); answers REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // The base copy and the tables (added controllers cloned through remap);
  // the watched entries wait for the copy's own capture.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds the list: copies the tables of a Modified record of the same list
  // (and turns Modified), or captures the list. Neither OverrideLocDep nor
  // a last step: the base SetAnim is not run.
  void SetAnim(ReferenceTarget* anim) override;
  // Re-applies renames, deletions, additions and the active entry onto the
  // list found at the record's path (see RefAnimListCtrlOverride.cpp).
  void Override(Animatable* root) override;
  // Always FALSE: the base Collect, IsRealDependency and CanTransferReference
  // then treat the record as unmodified; its own code reads the bit.
  BOOL IsModified() override { return FALSE; }
  // FALSE for an entry added here: the owner's walk makes no records below it.
  BOOL IsUnchanged(int index) override;
  // The base print, "\n", flushed.
  void PrintInfo() override;
  // The base text, then the watched, renamed, deleted and added entries.
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  const ListCtrlTables& GetTables() const { return tables_; }
  int GetActiveIndex() const { return activeIndex_; }
  const MSTR& GetActiveName() const { return activeName_; }
  bool GetActiveChanged() const { return activeChanged_ != 0; }

  // The tables become a copy of tables, and references 2 and up exactly its
  // added controllers; a controller held by both the old and the new table
  // is never let go in between. For the undo record: active fields, Modified
  // and the other references stay.
  void RestoreTables(const ListCtrlTables& tables);
  // other takes this record's active fields and renamed, deleted and added
  // tables (added controllers cloned through remap when given), and with
  // withMonitored also the watched entries, for a record that tracks the
  // same list.
  void CopyRecordsTo(RefAnimListCtrl* other, RemapDir* remap, bool withMonitored);
  // Drops every reference, empties the tables, clears the changed switch.
  void ClearRecords();

  // index when it lies inside the list and that entry is named name, else -1.
  static int FindListEntry(IListControl* list, int index, const MSTR& name);
  // Whether names and numbers begin with the prefixes.
  static bool PathStartsWith(const PathNames& names, const PathNumbers& numbers, const PathNames& prefixNames,
                             const PathNumbers& prefixNumbers);

private:
  IListControl* List();
  void CaptureActive(IListControl* list);
  void CaptureMonitored(IListControl* list);
  // The watched names and controllers from the bound list, where both have
  // the entry.
  void RefreshMonitored();

  // Learning (RefAnimListCtrlTracking.cpp).
  void TrackActive();
  void TrackRenames();
  void TrackStructure();
  // The names an undo or redo gave back, once the list has as many entries
  // as the record watches.
  void TrackRestoredNames();
  // Entry i's name recorded as a rename of it (or of its added entry).
  void RecordName(int i, const MSTR& name);
  void TrackAddition(IListControl* list, int n, int c);
  void TrackRemoval(IListControl* list, int c);
  // The owner's records after this one below entry `number` named `name`
  // get the path name at the entry's level replaced, or their number there
  // moved by `shift` (undoably).
  void RenameRecordsUnder(const MSTR& oldName, int number, const MSTR& newName);
  void RenumberRecordsUnder(const MSTR& name, int number, int shift);
  void DropRecordsUnder(const MSTR& name, int number);

  // The added table's entry at p, as reference 2 + p.
  void InsertAdded(std::size_t p, AddedCtrl entry);
  void EraseAdded(std::size_t p);

  // Re-applying (RefAnimListCtrlOverride.cpp).
  void ApplyRenames(IListControl* list);
  void ApplyDeletions(IListControl* list);
  void ApplyAdditions(ReferenceTarget* listTarget, IListControl* list);
  // The Modified record of list other than this one, or null; or every
  // record of list that carries neither Modified nor Replaced.
  RefAnimListCtrl* FindModifiedTwin(Animatable* list);

  IOResult LoadOwnChunk(ILoad* iload, USHORT id);

  ReferenceTarget* weights_ = nullptr;
  int activeIndex_ = 0;
  MSTR activeName_;
  int activeChanged_ = 0;
  ListCtrlTables tables_;
};

ClassDesc2* GetRefAnimListCtrlDesc();

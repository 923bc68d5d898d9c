// RefAnimMultiSubMtl: the record kind that follows a multi/sub-object material
// and its slots. It watches the material's parameter block 0 (reference 1)
// and keeps, slot by slot, the sub-materials, ids, slot names and on/off
// switches the user changed locally, and the slot count when it changed;
// after a reload a Modified record writes exactly those onto the freshly
// merged material, the untouched slots following the file.
//
// The block's layout: parameter 0 the sub-materials, 1 the switches, 2 the
// slot names, 3 the material ids, one entry per slot in each table.
//
// References: 0 the material, 1 the block (not real), 2 + i the sub-material
// of changed-material entry i (real: a locally assigned sub-material
// survives the unload). Entries are only added or updated, one per slot in
// each table, and written again at every reload.
//
// Persistence: 0x29 the base chunks, 0x2A the slot count (only when set),
// then a count chunk and one chunk per entry for each table (0x2B/0x2C
// materials, 0x2D/0x2E ids, 0x2F/0x30 names, 0x31/0x32 switches). A failed
// load empties every table.
#pragma once

#include "params/ParamType.h"
#include "records/RefAnim.h"

#include <memory>
#include <vector>

class IParamBlock2;
class Mtl;

class RefAnimMultiSubMtl : public RefAnim {
public:
  static constexpr USHORT kNumMtlsChunk = 0x2A;
  static constexpr USHORT kMtlCountChunk = 0x2B;
  static constexpr USHORT kMtlChunk = 0x2C;
  static constexpr USHORT kIDCountChunk = 0x2D;
  static constexpr USHORT kIDChunk = 0x2E;
  static constexpr USHORT kNameCountChunk = 0x2F;
  static constexpr USHORT kNameChunk = 0x30;
  static constexpr USHORT kStateCountChunk = 0x31;
  static constexpr USHORT kStateChunk = 0x32;

  struct ChangedMtl {
    Mtl* mtl = nullptr;
    int slot = 0;
  };
  struct ChangedID {
    int id = 0;
    int slot = 0;
  };
  struct ChangedName {
    MSTR name;
    int slot = 0;
  };
  struct ChangedState {
    int state = 0;
    int slot = 0;
  };

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 2 + static_cast<int>(mtls_.size()); }
  RefTargetHandle GetReference(int i) override;
  // 1: the block, whose sub-materials refill the snapshot.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The material while Replaced or LocDep; never the block; always a
  // changed sub-material.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Slot count and entries copied (the clone references the same changed
  // sub-materials); the snapshot and block wait for the clone's SetAnim.
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds the material and takes its block 0 as reference 1.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  // The base lines, then one line per table (and "\n", flushed).
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  int GetNumMtls() const { return numMtls_; }
  const std::vector<ChangedMtl>& GetChangedMtls() const { return mtls_; }
  const std::vector<ChangedID>& GetChangedIDs() const { return ids_; }
  const std::vector<std::unique_ptr<ChangedName>>& GetChangedNames() const { return names_; }
  const std::vector<ChangedState>& GetChangedStates() const { return states_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30020);

private:
  // What the last changed parameter of the block means for the slots.
  void LearnSubMtl(int index);
  void LearnSlotValue(ParamID id, int index);
  void MarkChanged();
  // Drops every entry (and the references of the changed sub-materials).
  void ClearEntries();
  IOResult LoadEntryChunk(ILoad* iload, USHORT id);

  std::vector<Mtl*> snapshot_;
  int numMtls_ = -1;
  std::vector<ChangedMtl> mtls_;
  std::vector<ChangedID> ids_;
  std::vector<std::unique_ptr<ChangedName>> names_;
  std::vector<ChangedState> states_;
  IParamBlock2* block_ = nullptr;
};

ClassDesc2* GetRefAnimMultiSubMtlDesc();

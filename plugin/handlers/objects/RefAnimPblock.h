// RefAnimPblock: the record kind that follows an older parameter block
// (IParamBlock) of a merged object or modifier, and the float, integer,
// boolean, colour and point values edited in it, one entry per edited
// parameter index. After a reload the kept values are written into the
// freshly merged block; parameters nobody edited follow the file.
//
// Integers are kept as floats and written back truncated, so integers beyond
// 2^24 in magnitude come back rounded.
#pragma once

#include "records/RefAnim.h"

#include <vector>

class IParamBlock;

// One overridden parameter: its index and value (a float or integer in the
// first float, a colour or point in all three).
struct PblockParam {
  int index = 0;
  float value[3] = {0.0f, 0.0f, 0.0f};
};

class RefAnimPblock : public RefAnim {
public:
  static constexpr USHORT kCountChunk = 0x2A;
  static constexpr USHORT kEntryChunk = 0x2B;

  Class_ID ClassID() override { return kClassID; }
  BOOL CanTransferReference(int i) override;
  IOResult Save(ISave* isave) override;
  // A read error other than the end of the data empties the entries, unless
  // it was the read of an entry's index.
  IOResult Load(ILoad* iload) override;
  // TRUE exactly while LocDep is set: the kept values, not the block, are
  // what the record needs.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // While idle and no undo or redo runs, every change of the block marks the
  // record Modified; a change of a parameter without controller is kept.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Writes the kept values (when Modified) into the block the path leads to
  // below root, then tracks that block.
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  void PrintInfo() override;
  MSTR& GetInfo(MSTR& text) override;
  MSTR& GetTypeName(MSTR& text) override;

  // Fills entry's value from block; nothing for an index beyond the block.
  void CaptureParam(PblockParam& entry, IParamBlock* block);
  // Writes entry's value into block when it differs; an index beyond the
  // block is skipped, and the entry kept for a later reload.
  void ApplyParam(const PblockParam& entry, IParamBlock* block);

  // The entries, for their undo records and for readers.
  std::vector<PblockParam>& Entries() { return entries_; }
  // The entry of a parameter index, or null.
  PblockParam* FindEntry(int index);

  static constexpr Class_ID kClassID = RefAnimClassID(0x30003);

private:
  std::vector<PblockParam> entries_;
};

ClassDesc2* GetRefAnimPblockDesc();

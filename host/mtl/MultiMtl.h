// MultiMtl: the host's multi/sub-object material, a table of slots, each with
// a sub-material, an on/off switch, a slot name and a material id. Its
// parameter block 0 holds four tables of one entry per slot:
// 0 "materialList" (materials), 1 "mapEnabled" (on/off), 2 "names",
// 3 "materialIDList". Its sub-animatables are the sub-materials, named
// "(n): <material name>" (n counting from 1). Scripts make it with
// `multiMaterial` and change the slot count through `numsubs`.
//
// The four tables keep one size: when one of them is resized (through the
// block or SetNumSubMtls), the material resizes the others, and a new slot
// gets the id of its position (slot i: id i + 1). Undo and redo put each
// table back on its own.
#pragma once

#include "MtlBase.h"
#include "params/IParamBlock2.h"

constexpr Class_ID MULTI_MTL_CLASS_ID{0x00000200, 0x00000000};

class MultiMtl : public Mtl {
public:
  enum ParamIDs : ParamID { kMaterialList = 0, kMapEnabled = 1, kNames = 2, kMaterialIDList = 3 };
  static constexpr int kDefaultNumSubs = 10;

  // Without loading, a named material with numSubs slots, each holding a new
  // standard material; while loading, no block (the scene reader restores
  // it).
  explicit MultiMtl(BOOL loading = FALSE, int numSubs = kDefaultNumSubs);

  Class_ID ClassID() override { return MULTI_MTL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  int NumSubMtls();
  // Null for an empty slot or an index outside the slots.
  Mtl* GetSubMtl(int i);
  // Resizes the slots (undoable); slots that come new hold a new standard
  // material each. A negative count counts as 0.
  void SetNumSubMtls(int n);

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return NumSubMtls(); }
  Animatable* SubAnim(int i) override { return GetSubMtl(i); }
  MSTR SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }
  // Keeps the tables of one size when the block reports a resize.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

private:
  // Resizes the other tables to the size of table id.
  void MatchTableSizes(ParamID id);

  IParamBlock2* pblock_ = nullptr;
};

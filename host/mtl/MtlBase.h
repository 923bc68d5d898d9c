// MtlBase, Mtl and Texmap: the bases of materials (SuperClassID 0xC00) and
// texture maps (0xC10). A material or map has a name that users see and
// change; everything else it holds lives in its parameter blocks, which the
// derived classes describe (StdMtl, MultiMtl, BitmapTex).
//
// Renaming tells the dependents REFMSG_NODE_NAMECHANGE (a record that
// stands for the material learns the rename from it) and is undoable while
// the hold is on; undo and redo tell the dependents again.
#pragma once

#include "refs/ReferenceTarget.h"

class MtlBase : public ReferenceTarget {
public:
  // Scene-file chunk of the name.
  static constexpr USHORT kNameChunk = 0x0100;

  const MSTR& GetName() const { return name_; }
  // Nothing happens when the name stays the same.
  virtual void SetName(MSTR name);

  // The material flag word: transient state bits of the host's editors and
  // renderers, neither saved nor undoable. Test answers the bits of mask
  // that are set.
  void SetMtlFlag(int mask, BOOL val = TRUE) { mtlFlags_ = val ? (mtlFlags_ | mask) : (mtlFlags_ & ~mask); }
  void ClearMtlFlag(int mask) { mtlFlags_ &= ~mask; }
  int TestMtlFlag(int mask) const { return mtlFlags_ & mask; }

  // Changes of what the material references reach its dependents.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  // The name; the values are saved with the parameter blocks.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

protected:
  // The name without undo or message (construction, loading, copies).
  void InitName(MSTR name) { name_ = std::move(name); }
  // For the name's undo record.
  friend class MtlNameRestore;

private:
  MSTR name_;
  int mtlFlags_ = 0;
};

// A material: what a node renders with (the node's material reference).
class Mtl : public MtlBase {
public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

protected:
  // Names a new material "Material #n", n counting up for the whole process.
  // Constructors call it unless the object is made for loading or copying
  // (its name comes later).
  void TakeNewName();
};

// A texture map: what a material's map parameters hold.
class Texmap : public MtlBase {
public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

protected:
  // Names a new map "Map #n", as Mtl::TakeNewName names materials.
  void TakeNewName();
};

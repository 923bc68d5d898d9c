// MtlBase, Mtl and Texmap: the bases of materials (SuperClassID 0xC00) and
// texture maps (0xC10). A material or map has a name that users see and
// change; everything else it holds lives in its parameter blocks, which the
// derived classes describe (StdMtl, MultiMtl, BitmapTex).
//
// Renaming tells the dependents REFMSG_NODE_NAMECHANGE (a record that
// stands for the material learns the rename from it) and is undoable while
// the hold is on; undo and redo tell the dependents again.
//
// The flag word holds the material-editor and viewport settings (sample
// type and UV tiling as three-bit fields, switches as single bits) and, on a
// map, whether the map shows in its material's viewport. The bits of
// kSavedMtlFlags and the G-buffer id are saved with the object, so that a
// change in a source file reaches a scene that merges it; neither is
// undoable and neither tells the dependents (as in the host's editors, which
// redraw instead).
#pragma once

#include "refs/ReferenceTarget.h"

// The interface queries (Animatable::GetInterface by number) that materials
// and maps answer with themselves: the cheap tests of a node's material slot
// and of a library's entries.
constexpr ULONG I_MTLBASE = 0x1040;
constexpr ULONG I_MTL = 0x1050;

class MtlBase : public ReferenceTarget {
public:
  using ReferenceTarget::GetInterface;
  void* GetInterface(ULONG id) override { return id == I_MTLBASE ? this : ReferenceTarget::GetInterface(id); }

  // Scene-file chunks: the name, the saved flag bits, the G-buffer id.
  static constexpr USHORT kNameChunk = 0x0100;
  static constexpr USHORT kFlagsChunk = 0x0101;
  static constexpr USHORT kGBufIDChunk = 0x0102;

  // Flag bits of the material-editor and viewport settings.
  static constexpr int kMtlDisplay = 0x8;
  static constexpr int kBackground = 0x100;
  static constexpr int kBacklight = 0x200;
  static constexpr int kSampleTypeShift = 10;   // bits 10-12
  static constexpr int kSampleUVTilingShift = 13; // bits 13-15
  static constexpr int kFieldMask = 0x7;
  static constexpr int kVideoColorCheck = 0x10000;
  static constexpr int kHdEnabled = 0x20000;
  // A map with this bit shows in its material's viewport.
  static constexpr int kShownInViewport = 0x80000;
  static constexpr int kHardwareDisplay = 0x40000000;
  static constexpr int kSavedMtlFlags = kMtlDisplay | kBackground | kBacklight |
                                        (kFieldMask << kSampleTypeShift) | (kFieldMask << kSampleUVTilingShift) |
                                        kVideoColorCheck | kHdEnabled | kShownInViewport | kHardwareDisplay;

  const MSTR& GetName() const { return name_; }
  // Nothing happens when the name stays the same.
  virtual void SetName(MSTR name);

  // The material flag word: transient state bits of the host's editors and
  // renderers, neither saved nor undoable. Test answers the bits of mask
  // that are set.
  void SetMtlFlag(int mask, BOOL val = TRUE) { mtlFlags_ = val ? (mtlFlags_ | mask) : (mtlFlags_ & ~mask); }
  void ClearMtlFlag(int mask) { mtlFlags_ &= ~mask; }
  int TestMtlFlag(int mask) const { return mtlFlags_ & mask; }

  // The G-buffer id (the render effects channel), 0 by default.
  ULONG GetGBufID() const { return gbufID_; }
  void SetGBufID(ULONG id) { gbufID_ = id; }

  // Changes of what the material references reach its dependents.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  // The name, the saved flag bits and the G-buffer id; the values are saved
  // with the parameter blocks. A file without the flag or id chunk leaves
  // them 0.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

protected:
  // The name without undo or message (construction, loading, copies).
  void InitName(MSTR name) { name_ = std::move(name); }
  // A copy's name, flag word and G-buffer id (Clone).
  void CopyBaseInto(MtlBase* copy) const;
  // For the name's undo record.
  friend class MtlNameRestore;

private:
  MSTR name_;
  int mtlFlags_ = 0;
  ULONG gbufID_ = 0;
};

class Texmap;

// A material: what a node renders with (the node's material reference).
class Mtl : public MtlBase {
public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  using MtlBase::GetInterface;
  void* GetInterface(ULONG id) override { return id == I_MTL ? this : MtlBase::GetInterface(id); }
  // The map of this material's parameter blocks that shows in the viewport
  // (kShownInViewport), or null.
  Texmap* GetActiveTexmap();
  // A change of one of the material's maps tells the dependents
  // REFMSG_SUBANIM_STRUCTURE_CHANGED after the block's own change.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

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

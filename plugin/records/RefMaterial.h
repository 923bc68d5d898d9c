// RefMaterial: the record of one material that a reference merged into the
// scene. It keeps the name the material had when it was merged (the key by
// which a later load matches merged materials to records), learns when the
// user renames the material locally (with or without the reference's name
// prefix) and puts that name back after a reload; the material's own edits
// are tracked by its RefAnim records (RefBase).
//
// The record is the root of its paths: it answers one sub-animatable, the
// material ("Material"), so the material is path child 1 below the record's
// own custom-attribute container.
//
// Persistence: chunk 0 the version, 9 the material name, 10 the flag word,
// 11 the local name (only with OverriddenName), 0x22 the RefAnim count.
//
// Hazards: renames are learned only while the operation state is Idle and no
// undo or redo runs (the collect reads a local name back, as an undo may
// have changed it); renames the prefix logic makes itself give the expected
// name and are ignored. Creation, collection and update report failures as
// one MAXException ("Error Creating RefMaterial", ...) and leave the record
// without its material; NotifyRefChanged never lets an exception reach the
// host's message dispatch.
#pragma once

#include "records/RefBase.h"

class Mtl;

// The plug-in's message from a merged material that the load renamed because
// its name was taken in the scene material library; its record takes the
// new name as its local one.
constexpr RefMessage REFMSG_KV_MATERIAL_RENAMED = 0x8663DF11;

class RefMaterial : public RefBase {
public:
  // Scene-file chunks of the record's own.
  static constexpr USHORT kMaterialNameChunk = 9;
  static constexpr USHORT kMaterialFlagsChunk = 10;
  static constexpr USHORT kOverriddenNameChunk = 11;

  // Bits of the flag word.
  enum MaterialFlag : USHORT {
    // The material stays a real dependency while a stripping operation
    // runs. Kept, saved and cloned; nothing in the system sets it.
    OverriddenLocDep = 1,
    // The overridden name holds the user's local name.
    OverriddenName = 2,
    // The local name does not carry the reference's prefix, so the prefix
    // is not applied to it.
    NameUnprefixed = 4,
  };

  // For the class descriptor and cloning (loading is not used): no material,
  // both names empty, no flags.
  explicit RefMaterial(BOOL loading = FALSE);
  // A record of material for the helper owner: references the material,
  // takes its name and makes the RefAnim records of its tree. A failure is
  // thrown as "Error Creating RefMaterial" (the record then holds nothing).
  RefMaterial(Mtl* material, KelvaronsHelper* owner);

  // The material's name when the record was made (without the prefix).
  MSTR GetName() { return materialName_; }
  const MSTR& GetOverriddenName() const { return overriddenName_; }
  USHORT GetMaterialFlags() const { return materialFlags_; }

  // Host operations.
  Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
  SClass_ID SuperClassID() override { return REFRECORD_SUPER_CLASS_ID; }
  int NumSubs() override { return 1; }
  // The material, whatever the index.
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int) override { return 0; }
  // Only the material may be moved to another object.
  BOOL CanTransferReference(int i) override { return i == 0; }
  // The material is real while the reference persists, or while no
  // stripping operation runs, or when OverriddenLocDep is set; the RefAnim
  // records as for any record.
  BOOL IsRealDependency(ReferenceTarget* target) override;
  // The names and flags are copied; the clone's material is the caller's.
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // Chunks in any order; a read error empties the RefAnim table and answers
  // the error.
  IOResult Load(ILoad* iload) override;
  // Learns renames and structure changes of the material (see
  // RefMaterial.cpp); always answers REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  // Record operations.
  void Collect() override;
  // Re-targets the record to a freshly merged material: the scene material
  // library's entries of the old one now hold the new one, the local name is
  // put on it, and the RefAnim records are re-applied and made again. A
  // failure is thrown as "Error Updating RefMaterial".
  void Update(ReferenceTarget* newTarget) override;
  // Names the material prefix + "_" + its name (the local name when there
  // is one); the bare name for an empty prefix; nothing with NameUnprefixed.
  void ApplyNamePrefix(const MCHAR* prefix) override;
  BOOL IsOverridden() override;
  Animatable* GetRootAnim() override { return this; }
  void PrintInfo(int mode) override;
  MSTR GetInfo() override;
  MSTR GetTypeName() override;

private:
  Mtl* GetMaterial();
  // The name the material should carry under the owner's prefix.
  MSTR ExpectedName();
  // The user renamed the material while nothing of the plug-in ran.
  void LearnRename();
  void HandleRefMessage(RefTargetHandle hTarget, PartID partID, RefMessage message);
  // Sets flag bits with an undo record while the hold is on.
  void SetMaterialFlag(USHORT flag);

  MSTR materialName_;
  MSTR overriddenName_;
  USHORT materialFlags_ = 0;
};

ClassDesc2* GetRefMaterialDesc();

// record as a material record, or null. Told by its class id: a load asks
// it of the material of every merged node, and a cast searched the record's
// whole class graph.
inline RefMaterial* AsRefMaterial(RefBase* record) {
  return record && record->ClassID() == REFMATERIAL_CLASS_ID ? static_cast<RefMaterial*>(record) : nullptr;
}
// The material record whose property hangs on anim, or null.
inline RefMaterial* FindRefMaterial(Animatable* anim) { return AsRefMaterial(FindRefBase(anim)); }

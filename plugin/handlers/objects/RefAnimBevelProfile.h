// RefAnimBevelProfile: the record kind that follows a bevel-profile modifier
// and the references it keeps. It holds the modifier's profile (its
// reference 1) as reference 1, the data behind its reference 3 as reference
// 2, its parameter block (reference 0) as reference 3 and its reference 2 as
// reference 4.
//
// A Collect that finds another profile in the modifier marks the record
// Modified and profile-overridden and keeps the new profile. While the
// block's int parameter 6 is on, an edit of the modifier itself or of the
// data behind its reference 3 (REFMSG_CHANGE, part id 0x800037FF) marks it
// Modified and reference-3-overridden; a change that only passes through the
// modifier from one of its other references is absorbed once (the pending
// flag, not saved). A reload puts the overridden references back into the
// fresh modifier, then re-binds: the record takes the fresh modifier's
// references, but keeps its reference 1 while profile-overridden and its
// reference 2 while reference-3-overridden.
//
// IsModified answers FALSE. Reference 1 is always a real dependency,
// reference 2 while reference-3-overridden, reference 3 never, reference 0
// while LocDep.
//
// Persistence: 0x29 the base chunks, 0x2A profile-overridden, 0x2B
// reference-3-overridden (32-bit ints). References 1-4 are saved by the
// reference system.
#pragma once

#include "records/RefAnim.h"

class RefAnimBevelProfile : public RefAnim {
public:
  static constexpr USHORT kProfileOverriddenChunk = 0x2A;
  static constexpr USHORT kSectionsOverriddenChunk = 0x2B;
  // The part id of an edit of the modifier's data.
  static constexpr PartID kDataPart = 0x800037FF;

  Class_ID ClassID() override { return kClassID; }
  int NumRefs() override { return 5; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL CanTransferReference(int i) override;
  BOOL IsRealDependency(ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  // Binds and takes the modifier's references 1, 3, 0 and 2.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL IsModified() override { return FALSE; }
  MSTR& GetTypeName(MSTR& text) override;

  BOOL IsProfileOverridden() const { return profileOverridden_; }
  BOOL IsSectionsOverridden() const { return sectionsOverridden_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0x30025);

private:
  // Binds to mod and takes its references, keeping reference 1 when
  // keepProfile and reference 2 when keepSections.
  void Bind(ReferenceTarget* mod, bool keepProfile, bool keepSections);
  // Whether the modifier's block has parameter 6 on.
  bool EditsProfile();

  ReferenceTarget* profile_ = nullptr;  // reference 1
  ReferenceTarget* sections_ = nullptr; // reference 2
  ReferenceTarget* block_ = nullptr;    // reference 3
  ReferenceTarget* outline_ = nullptr;  // reference 4
  int profileOverridden_ = 0;
  int sectionsOverridden_ = 0;
  int pending_ = 0;
};

ClassDesc2* GetRefAnimBevelProfileDesc();

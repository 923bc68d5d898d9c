// RefAnimDerivObj: the record kind that follows a modifier stack held by
// another object than a node (an operand of a compound object, say). It
// remembers the stack's shape (how many modifiers over how many nested
// levels, their names and switches); a local change of any of them makes it
// Modified, and after a reload it puts the local stack back in its owner's
// slot in place of the fresh one, unless a scene node outside the
// reference's deleted-node list uses the fresh one.
#pragma once

#include "records/RefAnim.h"

#include <vector>

class IDerivedObject;

class RefAnimDerivObj : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  MSTR& GetTypeName(MSTR& text) override;
  // Reference 0 with a stack also captures its shape (loading included).
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Stack changes (switches, names, counts) mark the record, also while a
  // load runs.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  void Override(Animatable* root) override;
  // The base text, then the stack's shape.
  MSTR& GetInfo(MSTR& text) override;

  int GetTotalMods() const { return totalMods_; }
  int GetNestedCount() const { return nestedCount_; }
  const std::vector<MSTR>& GetModNames() const { return modNames_; }
  const std::vector<BYTE>& GetModToggles() const { return modToggles_; }

  static constexpr Class_ID kClassID = RefAnimClassID(0xB002F);

private:
  void Capture(IDerivedObject* stack);
  // Whether the live stack's switches (or names) differ from the kept ones.
  bool CompareToggles(IDerivedObject* stack);
  bool CompareNames(IDerivedObject* stack);
  bool CompareCounts(IDerivedObject* stack);
  // Whether a scene node whose name the owning helper will not delete
  // depends on target.
  bool UsedByKeptNode(ReferenceTarget* target);

  int totalMods_ = 0;
  int nestedCount_ = 0;
  std::vector<MSTR> modNames_;
  std::vector<BYTE> modToggles_;
};

ClassDesc2* GetRefAnimDerivObjDesc();

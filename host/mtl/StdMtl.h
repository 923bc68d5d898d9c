// StdMtl: the host's standard material. Its colours, glossiness, opacity and
// diffuse map live in one parameter block ("diffuse", "specular",
// "glossiness", "opacity", "diffuseMap"); scripts make it with
// `standardMaterial`.
#pragma once

#include "MtlBase.h"
#include "objects/ParamBlockOwner.h"

constexpr Class_ID STD_MTL_CLASS_ID{0x00000002, 0x00000000};

class StdMtl : public ParamBlockOwner<Mtl> {
public:
  enum ParamIDs : ParamID { kDiffuse = 0, kSpecular = 1, kGlossiness = 2, kOpacity = 3, kDiffuseMap = 4 };

  // Without loading, a named material with the default values; while
  // loading, no block (the scene reader restores it).
  explicit StdMtl(BOOL loading = FALSE);

  Class_ID ClassID() override { return STD_MTL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  // As every material's: a change of the diffuse map is a structure change.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return Mtl::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
  }
};

// RefAnim: the record that follows one animatable (a controller, parameter
// block, modifier, material, custom attribute, object ...) that came into the
// scene with a referenced file, and the base class of every record kind.
// Its identity: SuperClassID 0x8663DFA8 for all kinds, Class_ID (kind, 0).
#pragma once

#include "entry/ClassIds.h"
#include "plugins/ClassDesc.h"
#include "refs/ReferenceTarget.h"

class RefAnim : public ReferenceTarget {
public:
  Class_ID ClassID() override { return kClassID; }
  SClass_ID SuperClassID() override { return REFANIM_SUPER_CLASS_ID; }
  // Records handle every message themselves: none propagates past them.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;

  // The kind code: the kind number in the low 16 bits, the classifier's flags
  // above. As a rule the first word of the Class_ID; the owner drops a record
  // whose code differs from the one it was created for.
  virtual int KindCode();
  // Fills text with the record's type name (its class name) and answers it.
  virtual MSTR& GetTypeName(MSTR& text);

  static constexpr Class_ID kClassID = RefAnimClassID(0x10001);

protected:
  // text := string-table entry id (empty when missing); answers text.
  static MSTR& LoadTypeName(MSTR& text, int id);
};

ClassDesc2* GetRefAnimDesc();

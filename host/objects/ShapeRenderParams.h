// ShapeRenderParams: the rendering parameters every shape keeps (whether the
// shape renders, as a tube of which thickness and number of sides, and
// whether it generates texture coordinates). A reference target of its own,
// held by the shape base as reference 0 and shown as its sub-animatable 0,
// so the scene file saves it like any other object.
#pragma once

#include "refs/ReferenceTarget.h"

constexpr Class_ID SHAPE_RENDER_PARAMS_CLASS_ID{0x48535403, 0x00000001};

class ShapeRenderParams : public ReferenceTarget {
public:
  Class_ID ClassID() override { return SHAPE_RENDER_PARAMS_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  BOOL GetRenderable() const { return renderable_; }
  float GetThickness() const { return thickness_; }
  int GetSides() const { return sides_; }
  BOOL GetGenUVW() const { return genUVW_; }
  // Each setter tells the dependents (REFMSG_CHANGE) when the value changes.
  void SetRenderable(BOOL on);
  void SetThickness(float thickness);
  void SetSides(int sides);
  void SetGenUVW(BOOL on);

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

private:
  void Changed();

  BOOL renderable_ = FALSE;
  float thickness_ = 1.0f;
  int sides_ = 12;
  BOOL genUVW_ = FALSE;
};

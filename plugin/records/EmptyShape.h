// EmptyShape: the neutral shape that stands in for a merged shape object while
// a reference is unloaded or its content is left out of a saved scene. It has
// no curves; it keeps only what the shape base owns (the rendering parameters,
// reference 0 and sub-animatable 0), which the base saves and loads.
#pragma once

#include "objects/ShapeObject.h"
#include "plugins/ClassDesc.h"

constexpr Class_ID EMPTY_SHAPE_CLASS_ID{0x8663DFA5, 0x3F273891};

class EmptyShape : public ShapeObject {
public:
  Class_ID ClassID() override { return EMPTY_SHAPE_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Shape"; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  // A placeholder must never get records of its own.
  BOOL CanCopyAnim() override { return FALSE; }

  // The object's plain list of animatable properties. GetProperty answers the
  // first property with that id, or null. SetProperty adds data (an
  // AnimProperty*, which the shape then owns) unless one with that id is
  // already there: then nothing changes and data stays the caller's. TRUE
  // either way.
  void* GetProperty(ULONG id) override;
  int SetProperty(ULONG id, void* data) override;

  // A shape without curves.
  int NumberOfVertices(TimeValue /*t*/, int /*curve*/ = -1) override { return 0; }
  int NumberOfCurves(TimeValue /*t*/) override { return 0; }
  BOOL CurveClosed(TimeValue /*t*/, int /*curve*/) override { return FALSE; }
  Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  float LengthOfCurve(TimeValue /*t*/, int /*curve*/) override { return 0.0f; }
  int NumberOfPieces(TimeValue /*t*/, int /*curve*/) override { return 0; }
  Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  MtlID GetMatID(TimeValue /*t*/, int /*curve*/, int /*piece*/) override { return 0; }
  BOOL CanMakeBezier() override { return FALSE; }
  // Leave the output shape as the caller passed it.
  void MakeBezier(TimeValue /*t*/, BezierShape& /*shape*/) override {}
  void MakePolyShape(TimeValue /*t*/, PolyShape& /*shape*/, int /*steps*/ = -1, BOOL /*optimize*/ = FALSE) override {}
  // An empty hierarchy, also written to hier when given.
  ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr) override;
  int MakeCap(TimeValue /*t*/, MeshCapInfo& /*capInfo*/, int /*capType*/) override { return 0; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  // A new EmptyShape with fresh rendering parameters (null when it cannot be
  // allocated); nothing is copied.
  ReferenceTarget* Clone(RemapDir& remap) override;

private:
  // Emptied on every OrganizeCurves, so nothing accumulates across calls.
  ShapeHierarchy hierarchy_;
};

class EmptyShapeClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL loading = FALSE) override;
  const MCHAR* ClassName() override;
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"EmptyShape"; }
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  Class_ID ClassID() override { return EMPTY_SHAPE_CLASS_ID; }
  const MCHAR* Category() override;
  HINSTANCE HInstance() override;
};

// The one descriptor of the class.
ClassDesc2* GetEmptyShapeDesc();

// ShapeObject: the family of shapes (SuperClassID 0x40), objects made of
// curves. The base owns the shape's rendering parameters as reference 0 and
// sub-animatable 0; a class that adds references or sub-animatables of its
// own numbers them after these. The curve queries come in the order a shape
// is asked: counts, per-curve geometry, per-piece geometry, conversions.
#pragma once

#include "BezierShape.h"
#include "GeomObject.h"
#include "PolyShape.h"
#include "RealWorldMapSize.h"
#include "ShapeHierarchy.h"

class ShapeRenderParams;
// Cap meshes are built by the geometry pipeline, which the stand-in lacks.
class MeshCapInfo;

using MtlID = USHORT;

// How a curve parameter is read: spread evenly over the curve's pieces
// (simple) or over its length (normalized).
constexpr int PARAM_SIMPLE = 0;
constexpr int PARAM_NORMALIZED = 1;

class ShapeObject : public GeomObject {
public:
  // Makes fresh rendering parameters in reference 0.
  ShapeObject();

  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }

  // Renders when its rendering parameters say so.
  int IsRenderable() override;
  // Texture coordinates follow the rendering parameters' switch.
  BOOL HasUVW() override;
  void SetGenUVW(BOOL sw) override;
  using Object::HasUVW;
  using Object::SetGenUVW;

  // The rendering parameters, or null when reference 0 holds none.
  ShapeRenderParams* GetRenderParams();

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  void SetReference(int i, RefTargetHandle rtarg) override;

  // Curve queries. curve -1 in NumberOfVertices counts every curve.
  virtual int NumberOfVertices(TimeValue t, int curve = -1) = 0;
  virtual int NumberOfCurves(TimeValue t) = 0;
  virtual BOOL CurveClosed(TimeValue t, int curve) = 0;
  virtual Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) = 0;
  virtual Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) = 0;
  virtual float LengthOfCurve(TimeValue t, int curve) = 0;
  virtual int NumberOfPieces(TimeValue t, int curve) = 0;
  virtual Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) = 0;
  virtual Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) = 0;
  virtual MtlID GetMatID(TimeValue t, int curve, int piece) = 0;
  // Conversions: whether the shape can give itself as Bezier splines, and
  // the shape written into the given Bezier or poly shape.
  virtual BOOL CanMakeBezier() = 0;
  virtual void MakeBezier(TimeValue t, BezierShape& shape) = 0;
  virtual void MakePolyShape(TimeValue t, PolyShape& shape, int steps = -1, BOOL optimize = FALSE) = 0;
  // How the closed curves nest. The result is filled into hier when given;
  // the returned hierarchy stays valid until the next call.
  virtual ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr) = 0;
  // Builds the cap mesh of the closed curves; answers nonzero when it did.
  virtual int MakeCap(TimeValue /*t*/, MeshCapInfo& /*capInfo*/, int /*capType*/) { return 0; }

  // The real-world map size switch (RealWorldMapSize.h): undoable, told to
  // the dependents with part id kRealWorldMapSizePart.
  BOOL GetUsePhysicalScaleUVs() { return rws_.Get(); }
  void SetUsePhysicalScaleUVs(BOOL on) { rws_.Set(on); }
  RealWorldMapSizeSwitch& RealWorldMapSize() { return rws_; }

  // The switch (chunk RealWorldMapSizeSwitch::kChunk); other chunks are
  // skipped. A file without it leaves the switch off.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

protected:
  // A clone's switch.
  void CopyShapeState(ShapeObject* copy) const { copy->rws_.Put(rws_.Get()); }

private:
  ReferenceTarget* renderParams_ = nullptr;
  RealWorldMapSizeSwitch rws_{*this};
};

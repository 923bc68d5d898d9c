#include "EmptyShape.h"

#include "entry/Resources.h"

#include <new>

void EmptyShape::GetClassName(MSTR& s, bool /*localized*/) { s = L"EmptyShape"; }

void* EmptyShape::GetProperty(ULONG id) { return GetAProp(id); }

int EmptyShape::SetProperty(ULONG id, void* data) {
  if (!GetAProp(id)) AddAProp(static_cast<AnimProperty*>(data));
  return TRUE;
}

Point3 EmptyShape::InterpCurve3D(TimeValue /*t*/, int /*curve*/, float /*param*/, int /*ptype*/) {
  return Point3(0.0f, 0.0f, 0.0f);
}

Point3 EmptyShape::TangentCurve3D(TimeValue /*t*/, int /*curve*/, float /*param*/, int /*ptype*/) {
  return Point3(1.0f, 0.0f, 0.0f);
}

Point3 EmptyShape::InterpPiece3D(TimeValue /*t*/, int /*curve*/, int /*piece*/, float /*param*/, int /*ptype*/) {
  return Point3(0.0f, 0.0f, 0.0f);
}

Point3 EmptyShape::TangentPiece3D(TimeValue /*t*/, int /*curve*/, int /*piece*/, float /*param*/, int /*ptype*/) {
  return Point3(1.0f, 0.0f, 0.0f);
}

ShapeHierarchy& EmptyShape::OrganizeCurves(TimeValue /*t*/, ShapeHierarchy* hier) {
  hierarchy_.New();
  if (hier) hier->New();
  return hierarchy_;
}

RefResult EmptyShape::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                                       PartID& /*partID*/, RefMessage /*message*/, BOOL /*propagate*/) {
  return REF_SUCCEED;
}

ReferenceTarget* EmptyShape::Clone(RemapDir& /*remap*/) { return new (std::nothrow) EmptyShape(); }

// The host takes what Create answers as an Animatable*.
void* EmptyShapeClassDesc::Create(BOOL /*loading*/) {
  return static_cast<Animatable*>(new (std::nothrow) EmptyShape());
}

const MCHAR* EmptyShapeClassDesc::ClassName() { return GetString(IDS_CLASS_EMPTY_SHAPE); }

const MCHAR* EmptyShapeClassDesc::Category() { return GetString(IDS_CATEGORY); }

HINSTANCE EmptyShapeClassDesc::HInstance() { return GetModuleInstance(); }

namespace {
EmptyShapeClassDesc emptyShapeDesc;
} // namespace

ClassDesc2* GetEmptyShapeDesc() { return &emptyShapeDesc; }

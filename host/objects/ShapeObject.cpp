/*
 * Keeps a shape's rendering parameters in its single reference slot, answers whether it renders
 * and has texture coordinates through them, and leaves saving and loading to the map size switch.
 */
#include "ShapeObject.h"

#include "ShapeRenderParams.h"

ShapeObject::ShapeObject() { ReplaceReference(0, new ShapeRenderParams()); }

IOResult ShapeObject::Save(ISave* isave) { return rws_.Save(isave); }

IOResult ShapeObject::Load(ILoad* iload) {
  return rws_.LoadOwnerChunks(iload);
}

// Gives null when the slot is empty or holds another class, so the callers here test the result
// before using it.
ShapeRenderParams* ShapeObject::GetRenderParams() { return dynamic_cast<ShapeRenderParams*>(renderParams_); }

int ShapeObject::IsRenderable() {
  ShapeRenderParams* params = GetRenderParams();
  return params && params->GetRenderable() ? 1 : 0;
}

BOOL ShapeObject::HasUVW() {
  ShapeRenderParams* params = GetRenderParams();
  return params && params->GetGenUVW() ? TRUE : FALSE;
}

void ShapeObject::SetGenUVW(BOOL sw) {
  if (ShapeRenderParams* params = GetRenderParams()) params->SetGenUVW(sw);
}

RefTargetHandle ShapeObject::GetReference(int i) { return i == 0 ? renderParams_ : nullptr; }

// ReplaceReference stores its target through this method.
void ShapeObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) renderParams_ = rtarg;
}

Animatable* ShapeObject::SubAnim(int i) { return i == 0 ? renderParams_ : nullptr; }

MSTR ShapeObject::SubAnimName(int i, bool /*localized*/) { return i == 0 ? MSTR::Static(L"Rendering") : MSTR(); }

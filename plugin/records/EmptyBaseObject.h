// EmptyBaseObject: the neutral geometric object that stands in for a merged
// object while a reference is unloaded or its content is left out of a saved
// scene, and the base object under a modifier that is kept on its own. It has
// no geometry, no references and no parameters, draws and renders nothing, and
// survives a save and a load (it writes no chunks).
#pragma once

#include "objects/GeomObject.h"
#include "plugins/ClassDesc.h"

constexpr Class_ID EMPTY_BASE_OBJECT_CLASS_ID{0x8663DFA5, 0x3F273888};

class EmptyBaseObject : public GeomObject {
public:
  Class_ID ClassID() override { return EMPTY_BASE_OBJECT_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;

  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void InitNodeName(MSTR& s) override { s = L"Object"; }
  int IsRenderable() override { return 0; }
  // Claims texture coordinates so that nothing above it tries to make some.
  BOOL HasUVW() override { return TRUE; }
  void SetGenUVW(BOOL /*sw*/) override {}
  using GeomObject::HasUVW;
  using GeomObject::SetGenUVW;

  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }

  // A placeholder must never get records of its own.
  BOOL CanCopyAnim() override { return FALSE; }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  // A new EmptyBaseObject (null when it cannot be allocated); nothing is copied.
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class EmptyBaseObjectClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL loading = FALSE) override;
  const MCHAR* ClassName() override;
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"EmptyBaseObject"; }
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  Class_ID ClassID() override { return EMPTY_BASE_OBJECT_CLASS_ID; }
  const MCHAR* Category() override;
  HINSTANCE HInstance() override;
};

// The one descriptor of the class.
ClassDesc2* GetEmptyBaseObjectDesc();

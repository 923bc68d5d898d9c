// Render elements and the scene's render-element manager, as far as plug-ins
// ask: IRenderElement is the family of render elements (SuperClassID
// RENDER_ELEMENT_CLASS_ID), and the manager holds the scene's elements in
// order. GetCOREInterface()->GetCurRenderElementMgr() hands out the manager.
//
// The manager references its elements (it keeps them alive; an element it
// lets go that nothing else holds is deleted). It is emptied when the scene
// is replaced (reset, new scene, scene open); scene files keep its elements,
// which an open gives back. Its changes are not undoable.
#pragma once

#include "refs/ReferenceTarget.h"

#include <vector>

constexpr SClass_ID RENDER_ELEMENT_CLASS_ID = 0x00000C20;
constexpr Class_ID RENDER_ELEMENT_MGR_CLASS_ID{0x48535470, 0x00000001};

class IRenderElement : public ReferenceTarget {
public:
  SClass_ID SuperClassID() override { return RENDER_ELEMENT_CLASS_ID; }
};

class IRenderElementMgr : public ReferenceTarget {
public:
  Class_ID ClassID() override { return RENDER_ELEMENT_MGR_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  // The scene owns the manager.
  BOOL CanAutoDelete() override { return FALSE; }

  // Appends element; FALSE for null or an element already there.
  BOOL AddRenderElement(IRenderElement* element);
  // Takes element out; FALSE when the manager does not hold it.
  BOOL RemoveRenderElement(IRenderElement* element);
  void RemoveAllRenderElements();
  int NumRenderElements() const { return static_cast<int>(elements_.size()); }
  // Null outside 0..NumRenderElements()-1.
  IRenderElement* GetRenderElement(int index);

  int NumRefs() override { return NumRenderElements(); }
  RefTargetHandle GetReference(int i) override { return GetRenderElement(i); }
  void SetReference(int i, RefTargetHandle rtarg) override;
  // What the elements change concerns the renderer, not the manager's
  // dependents.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  BOOL CanTransferReference(int) override { return FALSE; }

private:
  std::vector<IRenderElement*> elements_;
};

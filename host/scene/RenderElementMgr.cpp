/*
 * Keeps an ordered list of render elements as the references of one process-wide manager. Adding
 * and removing both go through ReplaceReference on the last slot, with undo recording suspended
 * meanwhile. The manager is created on first request, which also arranges for it to be emptied
 * whenever the scene is replaced.
 */
#include "RenderElementMgr.h"

#include "Interface.h"
#include "SceneReplaced.h"
#include "undo/Hold.h"

#include <algorithm>

void IRenderElementMgr::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Render Element Manager"); }

BOOL IRenderElementMgr::AddRenderElement(IRenderElement* element) {
  if (!element || element->TestAFlag(A_IS_DELETED) ||
      std::find(elements_.begin(), elements_.end(), element) != elements_.end())
    return FALSE;
  theHold.Suspend();
  // The empty slot must exist first: SetReference ignores indexes outside the list, so the element
  // would otherwise not be stored.
  elements_.push_back(nullptr);
  ReplaceReference(NumRefs() - 1, element);
  theHold.Resume();
  return TRUE;
}

BOOL IRenderElementMgr::RemoveRenderElement(IRenderElement* element) {
  const auto it = element ? std::find(elements_.begin(), elements_.end(), element) : elements_.end();
  if (it == elements_.end()) return FALSE;
  // The element moves to the last slot, which then lets go of it and goes:
  // the other elements keep their order.
  theHold.Suspend();
  // Removing a from a, b, c gives b, c, a, then b, c, null, and finally b, c.
  elements_.erase(it);
  elements_.push_back(element);
  ReplaceReference(NumRefs() - 1, nullptr);
  elements_.pop_back();
  theHold.Resume();
  return TRUE;
}

void IRenderElementMgr::RemoveAllRenderElements() {
  while (!elements_.empty()) RemoveRenderElement(elements_.back());
}

IRenderElement* IRenderElementMgr::GetRenderElement(int index) {
  return index >= 0 && index < NumRenderElements() ? elements_[static_cast<std::size_t>(index)] : nullptr;
}

void IRenderElementMgr::SetReference(int i, RefTargetHandle rtarg) {
  // An object that is not an IRenderElement is stored as null by the cast.
  if (i >= 0 && i < NumRenderElements()) elements_[static_cast<std::size_t>(i)] = dynamic_cast<IRenderElement*>(rtarg);
}

namespace {

void EmptyManager() { GetCOREInterface()->GetCurRenderElementMgr()->RemoveAllRenderElements(); }

} // namespace

IRenderElementMgr* Interface::GetCurRenderElementMgr() {
  // Kept for the whole process, as the scene is.
  static IRenderElementMgr* const manager = [] {
    OnSceneReplaced(EmptyManager);
    return new IRenderElementMgr();
  }();
  return manager;
}

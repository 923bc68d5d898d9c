#include "MtlEditorSlots.h"

#include "MtlBase.h"
#include "refs/ReferenceMaker.h"
#include "refs/ReferenceTarget.h"
#include "scene/Interface.h"
#include "scene/SceneReplaced.h"
#include "undo/Hold.h"

namespace {

class MtlEditorSlots : public ReferenceMaker {
public:
  int NumRefs() override { return NUM_MTL_EDITOR_SLOTS; }
  RefTargetHandle GetReference(int i) override { return Valid(i) ? slots_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (Valid(i)) slots_[i] = target;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  static bool Valid(int i) { return i >= 0 && i < NUM_MTL_EDITOR_SLOTS; }

  // Not undoable: the editor's slots are no part of the scene's history.
  void Show(int slot, MtlBase* mb) {
    theHold.Suspend();
    ReplaceReference(slot, mb);
    theHold.Resume();
  }

  void EmptyAll() {
    for (int i = 0; i < NUM_MTL_EDITOR_SLOTS; ++i) Show(i, nullptr);
  }

private:
  RefTargetHandle slots_[NUM_MTL_EDITOR_SLOTS] = {};
};

// Kept for the whole process and never freed, like the scene material
// library, so nothing it shows outlives the reference system at exit.
MtlEditorSlots& Editor() {
  static MtlEditorSlots* const editor = [] {
    OnSceneReplaced([] { Editor().EmptyAll(); });
    return new MtlEditorSlots();
  }();
  return *editor;
}

} // namespace

MtlBase* Interface::GetMtlSlot(int slot) { return dynamic_cast<MtlBase*>(Editor().GetReference(slot)); }

void Interface::PutMtlToMtlEditor(MtlBase* mb, int slot) {
  if (MtlEditorSlots::Valid(slot)) Editor().Show(slot, mb);
}

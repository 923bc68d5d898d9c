// The command panel of the core interface: which panel is up, and what the
// modify panel edits (it follows the selection, as the panel does, and an
// object chosen in it). The panel keeps the objects it opened and chose by
// handle, so an object deleted meanwhile is simply gone.
#include "CommandPanel.h"

#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "scene/INode.h"
#include "scene/Interface.h"

namespace {

int taskMode = TASK_MODE_CREATE;
// The object chosen with SetCurEditObject.
AnimHandle chosen = 0;
// The object whose edit the panel opened, and the one it is closing (which
// GetCurEditObject answers while its end is told).
AnimHandle opened = 0;
AnimHandle closing = 0;

// Whether node's stacks hold obj, or obj is its base object.
bool InPipeline(INode* node, Animatable* obj) {
  if (IDerivedObject* ws = node->GetWSMDerivedObject())
    for (int i = 0; i < ws->NumModifiers(); ++i)
      if (ws->GetModifier(i) == obj) return true;
  Object* level = node->GetObjectRef();
  while (auto* derived = dynamic_cast<IDerivedObject*>(level)) {
    for (int i = 0; i < derived->NumModifiers(); ++i)
      if (derived->GetModifier(i) == obj) return true;
    level = derived->GetObjRef();
  }
  return level != nullptr && level == obj;
}

BaseObject* ByHandle(AnimHandle handle) {
  return handle ? dynamic_cast<BaseObject*>(Animatable::GetAnimByHandle(handle)) : nullptr;
}

} // namespace

int Interface::GetCommandPanelTaskMode() { return taskMode; }

void Interface::SetCommandPanelTaskMode(int mode) {
  if (mode < TASK_MODE_CREATE || mode > TASK_MODE_UTILITY) return;
  taskMode = mode;
  SyncModifyPanel();
}

BaseObject* Interface::GetCurEditObject() {
  if (closing) return ByHandle(closing);
  if (taskMode != TASK_MODE_MODIFY || GetSelNodeCount() != 1) return nullptr;
  INode* node = GetSelNode(0);
  if (BaseObject* choice = ByHandle(chosen); choice && InPipeline(node, choice)) return choice;
  Object* object = node->GetObjectRef();
  if (!object) return nullptr;
  if (auto* derived = dynamic_cast<IDerivedObject*>(object)) {
    if (derived->NumModifiers() > 0) return derived->GetModifier(0);
    return derived->GetObjRef();
  }
  return object;
}

BOOL Interface::SetCurEditObject(BaseObject* obj) {
  if (!obj || GetSelNodeCount() != 1 || !InPipeline(GetSelNode(0), obj)) return FALSE;
  chosen = Animatable::GetHandleByAnim(obj);
  taskMode = TASK_MODE_MODIFY;
  SyncModifyPanel();
  return TRUE;
}

void Interface::SyncModifyPanel() {
  // A dependent that changes the selection while told starts its own sync;
  // this one then finds nothing left to do.
  if (closing) return;
  BaseObject* shown = GetCurEditObject();
  BaseObject* open = ByHandle(opened);
  if (shown == open) return;
  if (open) {
    closing = opened;
    open->NotifyDependents(FOREVER, PART_ALL, REFMSG_END_EDIT);
    closing = 0;
  }
  shown = GetCurEditObject();
  opened = shown ? Animatable::GetHandleByAnim(shown) : 0;
  if (shown) shown->NotifyDependents(FOREVER, PART_ALL, REFMSG_BEGIN_EDIT);
}

// The command panel of the core interface: which panel is up, and what the
// modify panel edits (it follows the selection, as the panel does).
#include "CommandPanel.h"

#include "objects/IDerivedObject.h"
#include "objects/Modifier.h"
#include "scene/INode.h"
#include "scene/Interface.h"

namespace {

int taskMode = TASK_MODE_CREATE;

} // namespace

int Interface::GetCommandPanelTaskMode() { return taskMode; }

void Interface::SetCommandPanelTaskMode(int mode) {
  if (mode >= TASK_MODE_CREATE && mode <= TASK_MODE_UTILITY) taskMode = mode;
}

BaseObject* Interface::GetCurEditObject() {
  if (taskMode != TASK_MODE_MODIFY || GetSelNodeCount() != 1) return nullptr;
  Object* object = GetSelNode(0)->GetObjectRef();
  if (!object) return nullptr;
  if (auto* derived = dynamic_cast<IDerivedObject*>(object)) {
    if (derived->NumModifiers() > 0) return derived->GetModifier(0);
    return derived->GetObjRef();
  }
  return object;
}

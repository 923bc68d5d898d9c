#include "handlers/rigs/BipCallbacks.h"

#include "handlers/rigs/BipedNodes.h"
#include "plugins/BipMaster.h"
#include "refs/Animatable.h"

#include <algorithm>
#include <vector>

namespace {

// The layer callbacks registered and not yet run.
std::vector<BipLayerCallback*>& PendingLayers() {
  static std::vector<BipLayerCallback*> pending;
  return pending;
}

} // namespace

BipFigCallback::BipFigCallback(Animatable* control) : control_(Animatable::GetHandleByAnim(control)) {}

void BipFigCallback::proc(Interface*) {
  UnRegisterRedrawViewsCallback(this);
  if (IBipMaster* master = GetBipMaster(Animatable::GetAnimByHandle(control_))) master->EndModes(BMODE_FIGURE, FALSE);
  delete this;
}

BipLayerCallback::BipLayerCallback(Animatable* control, int layer)
    : control_(Animatable::GetHandleByAnim(control)), layer_(layer) {
  PendingLayers().push_back(this);
}

BipLayerCallback::~BipLayerCallback() { std::erase(PendingLayers(), this); }

void BipLayerCallback::proc(Interface*) {
  UnRegisterRedrawViewsCallback(this);
  if (IBipMaster* master = GetBipMaster(Animatable::GetAnimByHandle(control_))) master->SetCurrentLayerNumber(layer_);
  delete this;
}

void RegisterBipFigCallback(Animatable* control) {
  RegisterRedrawViewsCallback(new BipFigCallback(control));
}

void RegisterBipLayerCallback(Animatable* control, int layer) {
  RegisterRedrawViewsCallback(new BipLayerCallback(control, layer));
}

int GetPendingBipLayer(Animatable* control) {
  const AnimHandle handle = Animatable::GetHandleByAnim(control);
  for (auto it = PendingLayers().rbegin(); it != PendingLayers().rend(); ++it)
    if (handle != 0 && (*it)->GetControl() == handle) return (*it)->GetLayer();
  return 0;
}

/*
 * Defers biped actions to the next viewport redraw. Each callback enters the waiting list when
 * built and leaves it in its destructor, whether proc or the shutdown deletes it. The list also
 * lets a pending layer value be looked up before the redraw applies it.
 */
#include "handlers/rigs/BipCallbacks.h"

#include "handlers/rigs/BipedNodes.h"
#include "plugins/BipMaster.h"
#include "refs/Animatable.h"

#include <algorithm>
#include <vector>

namespace {

// The callbacks registered and not yet run, in registration order.
std::vector<BipRedrawCallback*>& Waiting() {
  static std::vector<BipRedrawCallback*> waiting;
  return waiting;
}

} // namespace

BipRedrawCallback::BipRedrawCallback(Animatable* control) : control_(Animatable::GetHandleByAnim(control)) {
  Waiting().push_back(this);
}

BipRedrawCallback::~BipRedrawCallback() {
  std::erase(Waiting(), this);
  UnRegisterRedrawViewsCallback(this);
}

void BipRedrawCallback::proc(Interface*) {
  UnRegisterRedrawViewsCallback(this);
  if (Animatable* control = Animatable::GetAnimByHandle(control_)) Act(control);
  // Must stay last: the destructor also takes the callback off the waiting list.
  delete this;
}

void BipFigCallback::Act(Animatable* control) {
  if (IBipMaster* master = GetBipMaster(control)) master->EndModes(BMODE_FIGURE, FALSE);
}

void BipLayerCallback::Act(Animatable* control) {
  if (IBipMaster* master = GetBipMaster(control)) master->SetCurrentLayerNumber(layer_);
}

void RegisterBipFigCallback(Animatable* control) { RegisterRedrawViewsCallback(new BipFigCallback(control)); }

void RegisterBipLayerCallback(Animatable* control, int layer) {
  RegisterRedrawViewsCallback(new BipLayerCallback(control, layer));
}

int GetPendingBipLayer(Animatable* control) {
  const AnimHandle handle = Animatable::GetHandleByAnim(control);
  if (handle == 0) return 0;
  // Searched newest first: after layers 2 and then 3 were registered for one rig, the answer is 3.
  for (auto it = Waiting().rbegin(); it != Waiting().rend(); ++it)
    if (auto* layer = dynamic_cast<BipLayerCallback*>(*it); layer && layer->GetControl() == handle)
      return layer->GetLayer();
  return 0;
}

// Each delete shrinks the list through the destructor, so the loop ends and no iterator spans a
// removal.
void ReleaseBipCallbacks() {
  while (!Waiting().empty()) delete Waiting().back();
}

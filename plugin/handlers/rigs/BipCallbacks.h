// The biped record's one-shot viewport callbacks: each is registered for the
// next viewport redraw, and at that redraw unregisters itself, acts once on
// the rig's body controller and deletes itself.
//
// Hazard: the controller may be gone by then (an unload or a second reload
// before the redraw frees it). The callbacks keep its animatable handle, not
// a pointer, and do nothing when the handle finds no controller.
#pragma once

#include "refs/RefTypes.h"
#include "scene/RedrawViews.h"

class Animatable;

// Leaves figure mode again (EndModes(figure), no redraw).
class BipFigCallback : public RedrawViewsCallback {
public:
  explicit BipFigCallback(Animatable* control);
  void proc(Interface* ip) override;

private:
  AnimHandle control_;
};

// Hands the kept layer value to the master's layer setter.
class BipLayerCallback : public RedrawViewsCallback {
public:
  BipLayerCallback(Animatable* control, int layer);
  ~BipLayerCallback() override;
  void proc(Interface* ip) override;
  AnimHandle GetControl() const { return control_; }
  int GetLayer() const { return layer_; }

private:
  AnimHandle control_;
  int layer_;
};

// Makes a callback and registers it with the core interface's redraw-views
// callbacks.
void RegisterBipFigCallback(Animatable* control);
void RegisterBipLayerCallback(Animatable* control, int layer);
// The layer value a callback still waits to hand to control's rig, or 0.
// Until the redraw the rig shows the base layer its animation load left, so
// a record collecting meanwhile keeps this value, not the rig's.
int GetPendingBipLayer(Animatable* control);

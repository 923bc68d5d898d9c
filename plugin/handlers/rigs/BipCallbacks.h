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

// What both callbacks share: the controller's handle, and a place among the
// callbacks still waiting, which the plug-in's shutdown frees.
class BipRedrawCallback : public RedrawViewsCallback {
public:
  explicit BipRedrawCallback(Animatable* control);
  // Unregisters the callback if it still waits.
  ~BipRedrawCallback() override;
  BipRedrawCallback(const BipRedrawCallback&) = delete;
  BipRedrawCallback& operator=(const BipRedrawCallback&) = delete;

  AnimHandle GetControl() const { return control_; }
  // Unregisters, acts on the controller if it still exists, deletes itself.
  void proc(Interface* ip) override;

protected:
  virtual void Act(Animatable* control) = 0;

private:
  AnimHandle control_;
};

// Leaves figure mode again (EndModes(figure), no redraw).
class BipFigCallback : public BipRedrawCallback {
public:
  using BipRedrawCallback::BipRedrawCallback;

protected:
  void Act(Animatable* control) override;
};

// Hands the kept layer value to the master's layer setter.
class BipLayerCallback : public BipRedrawCallback {
public:
  BipLayerCallback(Animatable* control, int layer) : BipRedrawCallback(control), layer_(layer) {}
  int GetLayer() const { return layer_; }

protected:
  void Act(Animatable* control) override;

private:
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
// Unregisters and frees every callback still waiting (the plug-in's
// shutdown).
void ReleaseBipCallbacks();

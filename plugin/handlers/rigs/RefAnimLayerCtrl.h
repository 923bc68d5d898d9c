// RefAnimLayerCtrl: the record kind that follows an animation-layer
// controller. A local change of its layers (their number, names, mute or
// lock switches) marks it Modified. After a reload it always keeps the
// user's layer controller: a copy of it takes its place among its users,
// sharing the layers' own controllers, and the base re-apply puts that copy
// into the reloaded object.
#pragma once

#include "records/RefAnim.h"

#include <vector>

class ILayerControl;

class RefAnimLayerCtrl : public RefAnim {
public:
  Class_ID ClassID() override { return kClassID; }
  // Binding reference 0 captures the layers.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // The copy captures the layers of whatever it is bound to; nothing is
  // copied from this record's capture.
  ReferenceTarget* Clone(RemapDir& remap) override;
  void Override(Animatable* root) override;
  BOOL GetForceApply() override { return TRUE; }
  // The base print, then an empty line.
  void PrintInfo() override;
  MSTR& GetTypeName(MSTR& text) override;

  static constexpr Class_ID kClassID = RefAnimClassID(0xB0030);

private:
  // What a layer looked like when the controller was bound.
  struct CapturedLayer {
    MSTR name;
    bool mute;
    bool locked;
  };
  void CaptureLayers();
  // The first difference from the capture that message shows, if any.
  bool ChangedOnValueMessage(ILayerControl* layers);
  bool ChangedOnStructureMessage(ILayerControl* layers);
  // The kept controller's users move to a copy of it sharing its layers;
  // the record tracks the copy.
  void SwapInCopy();

  std::vector<CapturedLayer> layers_;
};

ClassDesc2* GetRefAnimLayerCtrlDesc();

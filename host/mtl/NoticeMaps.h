// Stand-ins of two other plug-ins' texture maps whose edits the plug-in's
// map records recognise by class:
//
//   class         Class_ID                  block 0 "...Parameters"          edit notice
//   StackedMap    (0x7F9A7B9D, 0x6FCDF00D)  0 "layers" (int, 1), 1 "mix"      REFMSG_MAP_EDITED to the
//                                           (float, 1)                       dependents when "layers" changes
//   RampMap       (0x8884FF06, 0x9FF5B675)  0 "start", 1 "end" (colours),    none of its own: its block's
//                                           2 "ramp" (int, 0)                change of "ramp" is the edit
//
// Both are data-driven maps (the block is reference 0 and sub-animatable 0).
// Scripts make them with `stackedMap` and `rampMap`.
#pragma once

#include "MtlBase.h"
#include "objects/ParamBlockOwner.h"

constexpr Class_ID STACKED_MAP_CLASS_ID{0x7F9A7B9D, 0x6FCDF00D};
constexpr Class_ID RAMP_MAP_CLASS_ID{0x8884FF06, 0x9FF5B675};
// What a stacked map tells its dependents after its layers changed.
constexpr RefMessage REFMSG_MAP_EDITED = 0x13664851;

class StackedMap : public ParamBlockOwner<Texmap> {
public:
  enum ParamIDs : ParamID { kLayers = 0, kMix = 1 };
  // loading: no block (the scene reader restores it).
  explicit StackedMap(BOOL loading = FALSE);
  Class_ID ClassID() override { return STACKED_MAP_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
};

class RampMap : public ParamBlockOwner<Texmap> {
public:
  enum ParamIDs : ParamID { kStart = 0, kEnd = 1, kRamp = 2 };
  explicit RampMap(BOOL loading = FALSE);
  Class_ID ClassID() override { return RAMP_MAP_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// LinkTMControl: the link transform controller (Class_ID (0x615B56E4,
// 0x5F0E6032)), a transform controller that holds its node's local transform
// as one matrix, as MatrixControl does, under a class of its own.
#pragma once

#include "MatrixControl.h"

constexpr Class_ID LINK_TM_CONTROL_CLASS_ID{0x615B56E4, 0x5F0E6032};

class LinkTMControl : public MatrixControl {
public:
  using MatrixControl::MatrixControl;
  Class_ID ClassID() override { return LINK_TM_CONTROL_CLASS_ID; }
  void GetClassName(MSTR& s, bool localized = true) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
};

// Properties hung on an animatable by id: a record hangs one on its target so
// that any object finds its record. The animatable owns and deletes them.
#pragma once

#include "core/HostTypes.h"

class AnimProperty {
public:
  virtual ~AnimProperty() = default;
  virtual DWORD ID() = 0;
  // TRUE for a property that something else owns (a record that hangs itself
  // on its target): the animatable then never deletes it.
  virtual BOOL DontDelete() { return FALSE; }
};

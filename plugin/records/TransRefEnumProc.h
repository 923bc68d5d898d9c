// TransRefEnumProc: snapshots the dependents the host's dependent enumeration
// hands out (the target itself first, then its dependents recursively), so
// that references can be moved afterwards without changing the walk under
// way.
#pragma once

#include "core/Tab.h"
#include "refs/ReferenceTarget.h"

class TransRefEnumProc : public DependentEnumProc {
public:
  int proc(ReferenceMaker* rmaker) override {
    makers.Append(rmaker);
    return DEP_ENUM_CONTINUE;
  }

  Tab<ReferenceMaker*> makers;
};

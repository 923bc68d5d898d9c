// MergeProp: the mark the load hangs on every scene node before it calls the
// host's merge, so that the nodes without it afterwards are the merged ones.
// One instance serves every node; the host must never delete it.
#pragma once

#include "refs/AnimProperty.h"

constexpr DWORD MERGE_PROP_ID = 0x9663DFA5;

class MergeProp : public AnimProperty {
public:
  DWORD ID() override { return MERGE_PROP_ID; }
  BOOL DontDelete() override { return TRUE; }
};

// The plug-in's class table: the descriptors of its 53 classes in the fixed
// order in which LibClassDesc hands them to the host.
#pragma once

#include "entry/PluginEntry.h"

// The one descriptor of row i, null for i outside 0..kNumClasses-1.
ClassDesc* ClassTableEntry(int i);

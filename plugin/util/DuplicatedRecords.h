// The process-wide list of records that hold extra references while a
// reference is duplicated: kinds that keep such references add themselves
// when they collect their state during a duplicate, and the duplicate
// releases them once the clones are in the scene, then empties the list.
// Main thread only; the entries are not references (the records stay alive
// through their owners for the duplicate's whole run).
#pragma once

#include "core/Tab.h"

class ReferenceMaker;

Tab<ReferenceMaker*>& GetDuplicatedRecordList();

// One-object descriptions for info texts and error reports: what an object is
// (class name, identity number, SuperClassID, Class_ID) and, for parameter
// blocks and a few holder classes, who depends on it. Used by the records'
// info texts and by the reference-transfer error.
#pragma once

#include "core/Tab.h"
#include "core/WStr.h"

class ReferenceMaker;
class ReferenceTarget;

// Appends to makers the target itself, then every dependent as the host's
// dependent enumeration hands them out (recursively).
void CollectDependents(ReferenceTarget* target, Tab<ReferenceMaker*>& makers);

// "NULL" for null; otherwise the localized class name followed by
// "(<identity>) SuperClassID:<sc> ClassID:(<a>,<b>)"; a parameter block 2 adds
// "\n<Dependents:", one line per dependent that is not a RefAnim record
// (described the same way) and "\n>". Never throws: any failure makes the
// whole text "Unable To Retrieve Data". An object met again while its own
// dependents are being described is not expanded a second time, so cycles of
// dependents end.
MSTR GetDependentsText(ReferenceTarget* target);

/*
 * Fetches class texts and the module handle anew on each call, caching nothing here.
 */
#include "entry/KelvaronsClassDesc.h"

#include "entry/Resources.h"

const MCHAR* KelvaronsClassDesc::ClassName() { return GetString(classNameId_); }

const MCHAR* KelvaronsClassDesc::Category() { return GetString(IDS_CATEGORY); }

HINSTANCE KelvaronsClassDesc::HInstance() { return GetModuleInstance(); }

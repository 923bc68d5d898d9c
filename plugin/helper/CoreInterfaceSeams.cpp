#include "helper/CoreInterfaceSeams.h"

#include "script/ScriptError.h"

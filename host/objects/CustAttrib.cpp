/*
 * Supplies the default name for attributes that don't override GetName.
 */
#include "CustAttrib.h"

const MCHAR* CustAttrib::GetName(bool /*localized*/) { return L"Custom Attribute"; }

// Names and owners of animatables for records and reports: the owner of a
// parameter block, a parameter's internal name, a modifier's name as the
// stack shows it, a custom attribute's name.
#pragma once

#include "core/WStr.h"
#include "params/ParamType.h"

class CustAttrib;
class IParamBlock2;
class Modifier;
class ReferenceMaker;

// The block's owner, or null (also for a null block).
ReferenceMaker* GetPblockOwner(IParamBlock2* block);
// The internal name of parameter id; "unnamed" when the name is empty or the
// block has no such parameter.
MSTR GetParamName(IParamBlock2* block, ParamID id);
// The modifier's localized name as the modifier stack shows it (empty for
// null).
MSTR GetModifierName(Modifier* modifier);
// The custom attribute's localized name (empty for null).
MSTR GetCustAttribName(CustAttrib* attribute);

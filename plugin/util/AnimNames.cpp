/*
 * Looks up names and owners for reports, answering null pointers with a null owner, a fallback
 * name or an empty name instead of reading through them.
 */
#include "util/AnimNames.h"

#include "objects/CustAttrib.h"
#include "objects/Modifier.h"
#include "params/IParamBlock2.h"

ReferenceMaker* GetPblockOwner(IParamBlock2* block) { return block ? block->GetOwner() : nullptr; }

MSTR GetParamName(IParamBlock2* block, ParamID id) {
  // GetParamDef throws for an unknown id; a report must still get a name.
  if (block && block->IDtoIndex(id) >= 0) {
    // An empty internal name falls through to the same "unnamed" as an unknown id.
    const MSTR& name = block->GetParamDef(id).int_name;
    if (!name.isNull()) return name;
  }
  return MSTR(L"unnamed");
}

MSTR GetModifierName(Modifier* modifier) { return modifier ? modifier->GetName(true) : MSTR(); }

MSTR GetCustAttribName(CustAttrib* attribute) {
  const MCHAR* name = attribute ? attribute->GetName(true) : nullptr;
  return MSTR(name);
}

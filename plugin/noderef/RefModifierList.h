// RefModifierList: one of a RefNode's modifier lists (RefNode.h), its
// entries in list order. The entries belong to the record, never to the list:
// dropping or clearing the list frees none of them (FreeRefModifiers does).
// Most nodes carry one modifier or none in each space: the list holds one
// entry in itself.
#pragma once

#include "util/InlinePtrTable.h"

class RefModifier;

using RefModifierList = InlinePtrTable<RefModifier, 1>;

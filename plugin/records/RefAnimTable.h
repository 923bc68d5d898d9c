// RefAnimTable: the RefAnims of a scene-object record (RefBase), in slot
// order. A node's walk makes about six RefAnims for its transform and object
// and two for each modifier: the table's room holds those of a node with up
// to two modifiers (a heap table of that many took more bytes, with its
// block's header, than the room does).
#pragma once

#include "util/InlinePtrTable.h"

class RefAnim;

using RefAnimTable = InlinePtrTable<RefAnim, 10>;

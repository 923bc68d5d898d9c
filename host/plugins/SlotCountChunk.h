// The chunk that tells how many reference slots a stand-in's variable list
// of references has (the rig's motion slots, a motion tree node's children,
// an IK target's layers and footprints). It is read before the references
// are restored, so that they have their slots.
#pragma once

#include "io/ILoad.h"
#include "io/ISave.h"

// Each slot is a reference of its own in the file, so a count beyond this is
// damage, not a size to make room for.
constexpr int kMaxSlotCount = 4096;

// Writes chunk id holding count (int32).
IOResult WriteSlotCount(ISave* isave, USHORT id, int count);
// Reads the open chunk's count; IO_ERROR for a count below 0 or beyond
// kMaxSlotCount.
IOResult ReadSlotCount(ILoad* iload, int& count);

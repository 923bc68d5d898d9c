// The one-string name chunk that materials and layers write as their whole
// saved state.
#pragma once

#include "io/ILoad.h"
#include "io/ISave.h"

// Writes name as the wide-string chunk id.
IOResult SaveNameChunk(ISave* isave, USHORT id, const MSTR& name);
// Reads every chunk at the current level, taking name from chunk id when
// there is one (name is left alone otherwise); IO_OK once the level ends.
IOResult LoadNameChunk(ILoad* iload, USHORT id, MSTR& name);

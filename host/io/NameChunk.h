// The one-string name chunk that materials and layers write as their whole
// saved state, and that a node writes first.
#pragma once

#include "io/ILoad.h"
#include "io/ISave.h"

class LentChunks;

// Writes name as the wide-string chunk id.
IOResult SaveNameChunk(ISave* isave, USHORT id, const MSTR& name);
// Reads every chunk at the current level, taking name from chunk id when
// there is one (name is left alone otherwise); IO_OK once the level ends.
IOResult LoadNameChunk(ILoad* iload, USHORT id, MSTR& name);
// Takes the next lent chunk into name when it is chunk id holding a wide
// string as a save writes it: whole characters up to a null one or to the
// chunk's end. Anything else answers false with nothing taken, for the
// stream's open and read, which say what is wrong with it.
bool TakeLentName(LentChunks& chunks, USHORT id, MSTR& name);

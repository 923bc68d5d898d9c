// Copying a modifier's placement (ModContext transform and box) from one
// stack entry to another, as the modifier records do when they carry a
// modifier from a merged stack to a new one.
#pragma once

class ModContext;

// source null: destination (when there is one) is deleted and set to null.
// Otherwise destination is made when missing and given a transform and a box
// when it lacks them; its transform becomes a copy of the source's (the
// identity when the source has none), its box a copy of the source's when the
// source has one (else it stays). Local data is not touched. destination
// must belong to the caller (not handed to a derived object) when it is
// deleted here.
void AssignModContext(const ModContext* source, ModContext*& destination);

// A parameter block's reference slots read in one pass, for the scene
// writer, which reads every slot of every object it saves. A block finds a
// slot by walking its parameters' definitions, so that reading its slots one
// at a time (NumRefs, then GetReference for each) walks them once per slot.
#pragma once

#include <vector>

class ReferenceMaker;
class ReferenceTarget;

// When maker is one of the host's parameter blocks: appends the target of
// each of its reference slots to out (null for an empty slot), in slot
// order, as NumRefs and GetReference answer them, and answers true. Any
// other maker: answers false and appends nothing.
bool AppendBlockSlots(ReferenceMaker* maker, std::vector<ReferenceTarget*>& out);

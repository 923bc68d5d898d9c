// The scene-file form of a list of value records (Pblock2Param.h), the
// content of one chunk of the parameter block record: chunk 0 with the
// int32 count, then per record chunk 1 with its int32 kind and chunk 2 with
// the record. Chunk ids are not looked at on load.
#pragma once

#include "handlers/objects/Pblock2Param.h"

IOResult SaveParamList(ISave* isave, const ParamList& list);
// Appends the records read to list. A record that fails to load is
// discarded and its error answered at once; records read before it stay.
IOResult LoadParamList(ILoad* iload, ParamList& list);
// Deletes every record of the list and empties it.
void ClearParamList(ParamList& list);

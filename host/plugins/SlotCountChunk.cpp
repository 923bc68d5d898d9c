/*
 * Stores a slot count in a chunk and refuses an out-of-range one on reading.
 */
#include "SlotCountChunk.h"

IOResult WriteSlotCount(ISave* isave, USHORT id, int count) {
  ULONG nb = 0;
  isave->BeginChunk(id);
  const IOResult res = isave->Write(&count, sizeof(count), &nb);
  isave->EndChunk();
  return res;
}

IOResult ReadSlotCount(ILoad* iload, int& count) {
  ULONG nb = 0;
  const IOResult res = iload->Read(&count, sizeof(count), &nb);
  if (res != IO_OK) return res;
  // count already holds the refused value on IO_ERROR.
  return count < 0 || count > kMaxSlotCount ? IO_ERROR : IO_OK;
}

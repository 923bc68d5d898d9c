// The small reads and writes every record's Save and Load are built from:
// one value, one chunk of bytes, integers or a wide string, one sub-chunk
// read by position. Records keep their chunk ids and their order; these
// only put the bytes in and take them out, so that every record writes a
// value the same way.
#pragma once

#include "core/WStr.h"
#include "io/ILoad.h"
#include "io/ISave.h"

#include <initializer_list>

// Writes the bytes of value into the open chunk.
template <class T> IOResult WriteValue(ISave* isave, const T& value) {
  ULONG nb = 0;
  return isave->Write(&value, sizeof value, &nb);
}

// Reads the bytes of value from the open chunk; a short read is IO_ERROR,
// and value is then left partly read and must not be used.
template <class T> IOResult ReadValue(ILoad* iload, T& value) {
  ULONG nb = 0;
  const IOResult res = iload->Read(&value, sizeof value, &nb);
  return res == IO_OK && nb != sizeof value ? IO_ERROR : res;
}

inline IOResult ReadInt(ILoad* iload, int& value) { return ReadValue(iload, value); }

// One chunk id holding size bytes of data; an empty chunk when data is null
// or size is 0. The chunk is closed whatever the result.
IOResult WriteBytes(ISave* isave, USHORT id, const void* data, ULONG size);

// One chunk id holding the bytes of value.
template <class T> IOResult WriteChunk(ISave* isave, USHORT id, const T& value) {
  return WriteBytes(isave, id, &value, sizeof value);
}

inline IOResult WriteInt(ISave* isave, USHORT id, int value) { return WriteChunk(isave, id, value); }

// One chunk id holding the integers in order; writing stops at the first
// failure, and the chunk is closed whatever the result.
IOResult WriteInts(ISave* isave, USHORT id, std::initializer_list<int> values);

// One chunk id holding text as a wide string with its terminating null.
IOResult WriteString(ISave* isave, USHORT id, const MSTR& text);

// The wide string that fills the open chunk, as WriteString wrote it; text
// is left as it was unless the read succeeds.
IOResult ReadString(ILoad* iload, MSTR& text);

// The next sub-chunk of the open chunk, opened, handed to read and closed
// whatever read answers; a missing sub-chunk (IO_END) is IO_ERROR, since
// the caller reads sub-chunks by position.
template <typename Read> IOResult ReadSubChunk(ILoad* iload, Read read) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  res = read();
  const IOResult closed = iload->CloseChunk();
  return res != IO_OK ? res : closed;
}

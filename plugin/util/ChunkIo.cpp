/*
 * Writes and reads single chunks for records. Each writer pairs BeginChunk with EndChunk on every
 * path and returns the write's result, so a failed write still leaves the chunk nesting balanced.
 */
#include "util/ChunkIo.h"

IOResult WriteBytes(ISave* isave, USHORT id, const void* data, ULONG size) {
  ULONG nb = 0;
  isave->BeginChunk(id);
  const IOResult res = data && size > 0 ? isave->Write(data, size, &nb) : IO_OK;
  isave->EndChunk();
  return res;
}

IOResult WriteInts(ISave* isave, USHORT id, std::initializer_list<int> values) {
  IOResult res = IO_OK;
  isave->BeginChunk(id);
  // Once a write fails, the remaining values are passed over and the first error is kept.
  for (int v : values)
    if (res == IO_OK) res = WriteValue(isave, v);
  isave->EndChunk();
  return res;
}

IOResult WriteString(ISave* isave, USHORT id, const MSTR& text) {
  isave->BeginChunk(id);
  const IOResult res = isave->WriteWString(text.data());
  isave->EndChunk();
  return res;
}

IOResult ReadString(ILoad* iload, MSTR& text) {
  wchar_t* buf = nullptr;
  const IOResult res = iload->ReadWStringChunk(&buf);
  // A successful read with a null buffer gives an empty text.
  if (res == IO_OK) text = MSTR(buf ? buf : L"");
  return res;
}

// Chunked output stream of the scene writer, handed to each object's Save.
// Chunks have 16-bit ids and nest; an object writes only values and indices,
// never pointers (references are written by the scene writer itself).
#pragma once

#include "refs/ReferenceMaker.h"

class ISave {
public:
  virtual ~ISave() = default;

  virtual void BeginChunk(USHORT id) = 0;
  virtual void EndChunk() = 0;
  // Writes raw bytes into the open chunk; nb answers how many were written.
  virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nb) = 0;
  // Writes a wide string with its terminating null.
  virtual IOResult WriteWString(const wchar_t* str) = 0;
  virtual IOResult WriteCString(const char* str) = 0;
  // A whole chunk of raw bytes, as BeginChunk, Write and EndChunk make it:
  // most of a scene's chunks hold one small value, and a stream may write
  // such a chunk in one step.
  virtual IOResult WriteChunk(USHORT id, const void* buf, ULONG nbytes) {
    BeginChunk(id);
    ULONG nb = 0;
    const IOResult res = Write(buf, nbytes, &nb);
    EndChunk();
    return res;
  }

  // The index the writer gives an object in this file, or -1 when it is not saved.
  virtual ULONG GetRefID(void* ptarg) = 0;
  // The path of the file being written.
  virtual const MCHAR* FileName() = 0;
};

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

  // Whole chunks laid out one after another as the stream holds them (u16
  // id, u32 length word, the bytes; little-endian), as WriteChunk writes
  // each in turn: a node saves some twenty one-value chunks, a parameter
  // block a few small containers, and a stream may take them in one step.
  // A length word with the top bit set is a container: its bytes are one
  // chunk or more laid out the same way, written between BeginChunk and
  // EndChunk. Stops at the first chunk not written and answers its result.
  virtual IOResult WriteChunks(const BYTE* chunks, ULONG nbytes) {
    constexpr ULONG kHeader = 6;
    constexpr ULONG kContainer = 0x80000000u;
    for (ULONG at = 0; at < nbytes;) {
      if (nbytes - at < kHeader) return IO_ERROR;
      const BYTE* header = chunks + at;
      const auto id = static_cast<USHORT>(header[0] | (header[1] << 8));
      const ULONG word = ULONG(header[2]) | ULONG(header[3]) << 8 | ULONG(header[4]) << 16 | ULONG(header[5]) << 24;
      const ULONG length = word & ~kContainer;
      if (length > nbytes - at - kHeader) return IO_ERROR;
      IOResult res = IO_OK;
      if (word & kContainer) {
        BeginChunk(id);
        res = ISave::WriteChunks(header + kHeader, length);
        EndChunk();
      } else {
        res = WriteChunk(id, header + kHeader, length);
      }
      if (res != IO_OK) return res;
      at += kHeader + length;
    }
    return IO_OK;
  }

  // The index the writer gives an object in this file, or -1 when it is not saved.
  virtual ULONG GetRefID(void* ptarg) = 0;
  // The path of the file being written.
  virtual const MCHAR* FileName() = 0;
};

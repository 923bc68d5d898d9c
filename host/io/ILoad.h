// Chunked input stream of the scene reader, handed to each object's Load.
// Reading past the end of a chunk is an error (IO_ERROR), never a crash.
#pragma once

#include "refs/ReferenceMaker.h"

#include <cstddef>
#include <functional>
#include <span>

class ILoad {
public:
  virtual ~ILoad() = default;

  // Opens the next chunk at the current level; IO_END when there is none.
  virtual IOResult OpenChunk() = 0;
  virtual USHORT CurChunkID() = 0;
  // Length in bytes of the open chunk's data.
  virtual ULONG CurChunkLength() = 0;
  // Skips what is left of the open chunk and closes it.
  virtual IOResult CloseChunk() = 0;
  // Reads nbytes; a short read answers IO_ERROR with nb set to what was read.
  virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nb) = 0;
  // Reads the wide string that fills the rest of the open chunk (or up to its
  // null); the pointer stays valid until the load ends.
  virtual IOResult ReadWStringChunk(wchar_t** buf) = 0;
  virtual IOResult ReadCStringChunk(char** buf) = 0;
  // The open chunk's raw bytes read whole into buf and the chunk closed, as
  // Read of CurChunkLength() bytes and CloseChunk make it, when they fit in
  // capacity bytes; length answers the chunk's length. A longer chunk is
  // neither read nor closed (IO_OK, length past capacity). Most of a
  // scene's chunks hold one small value, and a stream may read such a chunk
  // in one step.
  virtual IOResult ReadChunk(void* buf, ULONG capacity, ULONG* length) {
    *length = CurChunkLength();
    if (*length > capacity) return IO_OK;
    ULONG nb = 0;
    const IOResult res = Read(buf, *length, &nb);
    return res != IO_OK ? res : CloseChunk();
  }
  // The bytes from the read position to the end of the current level (the
  // open chunk, when it holds sub-chunks, or the object's own chunks), for
  // a host object that takes apart a run of small chunks itself instead of
  // opening each: the bytes are the chunks as the file holds them, unchecked.
  // Empty when the stream lends none. SkipChunks then reads past the first
  // nbytes of them, which end where a chunk of the run ends.
  virtual std::span<const BYTE> ChunksAhead() { return {}; }
  virtual void SkipChunks(ULONG /*nbytes*/) {}

  // Objects are loaded before their references are restored: a procedure
  // registered here runs once every object of the file is loaded and every
  // reference is set.
  virtual void RegisterPostLoadCallback(std::function<void()> proc) = 0;
  // For a link kept without a reference: take is called with the object the
  // file holds at refId (the index ISave::GetRefID gave it), or null when
  // the file made none there, once every object of the file is loaded and
  // before any reference is restored.
  virtual void ResolveRefID(ULONG refId, std::function<void(ReferenceTarget*)> take) = 0;
  virtual const MCHAR* FileName() = 0;
  // Length in bytes of the whole file being read. A count read from the file
  // that asks for more than these bytes could hold is a broken file.
  virtual std::size_t FileLength() = 0;
};

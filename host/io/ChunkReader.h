// Reads a chunked byte stream written by ChunkWriter, from memory. The scene
// reader uses it for the file's own chunks and, behind ILoad, for each
// object's Load.
//
// Every input is safe: a header that does not fit, a chunk whose length runs
// past the end of its parent, a read past the end of a chunk or a string
// without its null answer IO_ERROR, and Error() then says what went wrong and
// where (the ids of the open chunks and the byte offset). Nothing is read
// outside the buffer, whatever the bytes say.
#pragma once

#include "ChunkFormat.h"
#include "refs/ReferenceMaker.h"

#include <cstddef>
#include <forward_list>
#include <span>
#include <string>
#include <vector>

class ChunkReader {
public:
  // The bytes must outlive the reader. baseOffset is where they start in the
  // file, so that errors name file offsets when only a part is read.
  explicit ChunkReader(std::span<const BYTE> bytes, std::size_t baseOffset = 0);
  // Reads other bytes from their start, as a new reader would, but keeps its
  // buffers, and the strings handed out so far stay valid: the scene reader
  // reads every object through one reader.
  void Restart(std::span<const BYTE> bytes, std::size_t baseOffset);

  // Opens the next chunk inside the open one (or at the top level): IO_OK,
  // IO_END when the open chunk has no more sub-chunks or holds raw bytes, or
  // IO_ERROR for a broken header.
  IOResult OpenChunk();
  // Checks the header of every chunk inside the open one, however deep, and
  // stops at the open chunk's end (where it stands when that chunk holds raw
  // bytes): IO_OK, or IO_ERROR for the first broken header, with the error a
  // walk by OpenChunk and CloseChunk would give.
  IOResult CheckChunkTree();
  // Id and content length of the innermost open chunk; 0 when none is open.
  USHORT CurChunkID() const;
  ULONG CurChunkLength() const;
  // Whether the innermost open chunk holds sub-chunks.
  bool CurChunkHoldsChunks() const;
  // Skips the rest of the innermost open chunk and closes it.
  IOResult CloseChunk();
  int Depth() const { return static_cast<int>(open_.size()); }
  // File offsets: of the read position, and of the innermost open chunk's header.
  std::size_t Offset() const { return base_ + pos_; }
  std::size_t ChunkOffset() const { return base_ + (open_.empty() ? pos_ : open_.back().headerAt); }

  // Raw bytes of the open chunk. A short read copies what is there, sets nb
  // to that count and answers IO_ERROR.
  IOResult Read(void* buf, std::size_t nbytes, std::size_t* nb);
  IOResult GetU8(BYTE& v);
  IOResult GetU16(USHORT& v);
  IOResult GetU32(ULONG& v);
  IOResult GetI32(LONG& v);
  IOResult GetFloat(float& v);
  // Bytes left unread in the open chunk.
  std::size_t Remaining() const;

  // The UTF-32LE string at the read position, up to its null unit or the end
  // of the chunk. Code units that are not Unicode scalar values are an error.
  IOResult GetWString(std::wstring& out);
  IOResult GetCString(std::string& out);
  // The same, kept by the reader: the pointer stays valid as long as it.
  IOResult ReadWStringChunk(wchar_t** buf);
  IOResult ReadCStringChunk(char** buf);

  // The first error met, with what and where; empty when all went well.
  const std::wstring& Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }
  // Where the reader stands: the path of open chunk ids and the offset.
  std::wstring Where() const;

private:
  struct Open {
    USHORT id;
    std::size_t headerAt;
    std::size_t start;
    std::size_t end;
    bool holdsChunks;
  };
  IOResult Fail(const std::wstring& what);
  // Whether every chunk header in [pos_, end) fits inside its parent,
  // without opening any: the walk of a sound file needs no bookkeeping.
  bool TreeIsSound(std::size_t end);
  // The bytes of the open chunk that may be read now, or IO_ERROR.
  IOResult CheckReadable();

  std::span<const BYTE> bytes_;
  std::size_t base_;
  std::size_t pos_ = 0;
  std::vector<Open> open_;
  std::vector<std::size_t> soundEnds_; // TreeIsSound's open chunks, kept for its next walk
  std::wstring error_;
  // The strings handed out by pointer, kept until the reader goes (a
  // restart keeps them too); lists, so that a string never moves.
  std::forward_list<std::wstring> wideKept_;
  std::forward_list<std::string> narrowKept_;
};

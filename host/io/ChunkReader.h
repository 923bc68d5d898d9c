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

#include "ByteCopy.h"
#include "ChunkFormat.h"
#include "KeptStrings.h"
#include "refs/ReferenceMaker.h"

#include <cstddef>
#include <cstring>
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
  void Restart(std::span<const BYTE> bytes, std::size_t baseOffset) {
    bytes_ = bytes;
    base_ = baseOffset;
    pos_ = 0;
    open_.clear();
    error_.clear();
  }

  // Opens the next chunk inside the open one (or at the top level): IO_OK,
  // IO_END when the open chunk has no more sub-chunks or holds raw bytes, or
  // IO_ERROR for a broken header.
  IOResult OpenChunk() {
    std::size_t end = bytes_.size();
    if (!open_.empty()) {
      if (!open_.back().holdsChunks) return IO_END;
      end = open_.back().end;
    }
    if (pos_ == end) return IO_END;
    // A sound header opens here; a broken one is told about out of line.
    if (end - pos_ >= ChunkFormat::kHeaderSize) {
      const BYTE* h = bytes_.data() + pos_;
      const ULONG word = LoadU32(h + 2);
      const std::size_t length = word & ChunkFormat::kMaxLength;
      const std::size_t start = pos_ + ChunkFormat::kHeaderSize;
      if (length <= end - start) {
        pos_ = start;
        open_.push_back({start, start + length, static_cast<USHORT>(h[0] | h[1] << 8),
                         (word & ChunkFormat::kContainerBit) != 0});
        return IO_OK;
      }
    }
    return RefuseHeader(end);
  }
  // Checks the header of every chunk inside the open one, however deep, and
  // stops at the open chunk's end (where it stands when that chunk holds raw
  // bytes): IO_OK, or IO_ERROR for the first broken header, with the error a
  // walk by OpenChunk and CloseChunk would give.
  IOResult CheckChunkTree();
  // Whether every chunk header in the file's bytes from..to (file offsets
  // within the reader's bytes, to the end of a chunk) fits inside its
  // parent. Opens nothing and leaves the read position where it is.
  bool IsSoundTree(std::size_t from, std::size_t to) { return TreeIsSound(from - base_, to - base_); }
  // The same for bytes that the caller knows go on for a header's length
  // past to, as they do before any chunk that follows: the check of that is
  // spared.
  bool IsSoundTreeBeforeHeader(std::size_t from, std::size_t to);
  // Id and content length of the innermost open chunk; 0 when none is open.
  USHORT CurChunkID() const { return open_.empty() ? 0 : open_.back().id; }
  ULONG CurChunkLength() const {
    return open_.empty() ? 0 : static_cast<ULONG>(open_.back().end - open_.back().start);
  }
  // Whether the innermost open chunk holds sub-chunks.
  bool CurChunkHoldsChunks() const { return !open_.empty() && open_.back().holdsChunks; }
  // Skips the rest of the innermost open chunk and closes it.
  IOResult CloseChunk() {
    if (open_.empty()) return RefuseClose();
    pos_ = open_.back().end;
    open_.pop_back();
    return IO_OK;
  }
  // The bytes from the read position to the end of the current level when
  // it holds chunks (the open chunk's sub-chunks, or the top level's);
  // empty when it holds raw bytes.
  std::span<const BYTE> ChunksAhead() const {
    std::size_t end = bytes_.size();
    if (!open_.empty()) {
      if (!open_.back().holdsChunks) return {};
      end = open_.back().end;
    }
    return bytes_.subspan(pos_, end - pos_);
  }
  // Reads past nbytes of ChunksAhead(), which end at a chunk's end.
  void SkipChunks(std::size_t nbytes) { pos_ += nbytes; }
  int Depth() const { return static_cast<int>(open_.size()); }
  // File offsets: of the read position, and of the innermost open chunk's header.
  std::size_t Offset() const { return base_ + pos_; }
  std::size_t ChunkOffset() const { return base_ + (open_.empty() ? pos_ : open_.back().HeaderAt()); }

  // Raw bytes of the open chunk. A short read copies what is there, sets nb
  // to that count and answers IO_ERROR.
  IOResult Read(void* buf, std::size_t nbytes, std::size_t* nb) {
    // The common case (a raw chunk that holds the bytes) here; anything else
    // goes the long way, which tells what is wrong.
    if (!CanRead(nbytes)) return ReadChecked(buf, nbytes, nb);
    Take(buf, nbytes);
    if (nb) *nb = nbytes;
    return IO_OK;
  }
  // Whether the open chunk holds nbytes of raw bytes at the read position.
  bool CanRead(std::size_t nbytes) const {
    return !open_.empty() && !open_.back().holdsChunks && open_.back().end - pos_ >= nbytes;
  }
  // Copies nbytes that CanRead allowed and reads past them.
  void Take(void* buf, std::size_t nbytes) {
    const BYTE* from = bytes_.data() + pos_;
    pos_ += nbytes;
    CopyBytes(static_cast<BYTE*>(buf), from, nbytes);
  }
  IOResult GetU8(BYTE& v);
  IOResult GetU16(USHORT& v);
  IOResult GetU32(ULONG& v) {
    if (Remaining() >= 4) {
      v = LoadU32(bytes_.data() + pos_);
      pos_ += 4;
      return IO_OK;
    }
    BYTE b[4];
    if (Read(b, 4, nullptr) != IO_OK) return IO_ERROR;
    v = LoadU32(b);
    return IO_OK;
  }
  IOResult GetI32(LONG& v) {
    ULONG u;
    if (GetU32(u) != IO_OK) return IO_ERROR;
    v = static_cast<LONG>(u);
    return IO_OK;
  }
  IOResult GetFloat(float& v);
  // Bytes left unread in the open chunk.
  std::size_t Remaining() const {
    if (open_.empty() || open_.back().holdsChunks) return 0;
    return open_.back().end - pos_;
  }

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
    std::size_t start;
    std::size_t end;
    USHORT id;
    bool holdsChunks;
    std::size_t HeaderAt() const { return start - ChunkFormat::kHeaderSize; }
  };
  static ULONG LoadU32(const BYTE* at) {
    return static_cast<ULONG>(at[0]) | static_cast<ULONG>(at[1]) << 8 | static_cast<ULONG>(at[2]) << 16 |
           static_cast<ULONG>(at[3]) << 24;
  }
  IOResult Fail(const std::wstring& what);
  // CloseChunk with no chunk open: IO_ERROR, saying so (out of line, so that
  // the close itself stays a few instructions).
  IOResult RefuseClose();
  // The header at the read position does not fit before end: IO_ERROR,
  // saying how.
  IOResult RefuseHeader(std::size_t end);
  // A read that the open chunk cannot give whole, or that is no raw read:
  // what there is, and the error that says why.
  IOResult ReadChecked(void* buf, std::size_t nbytes, std::size_t* nb);
  // Whether every chunk header in [at, end) fits inside its parent,
  // without opening any: the walk of a sound file needs no bookkeeping.
  bool TreeIsSound(std::size_t at, std::size_t end);
  // The bytes of the open chunk that may be read now, or IO_ERROR.
  IOResult CheckReadable();
  // Reads past the UTF-32LE string at the read position: from is where its
  // characters start, count how many there are (also when it answers an
  // error, for what was read before it).
  IOResult ScanWString(std::size_t& from, std::size_t& count);
  // count characters of the file at from into out.
  void CopyUnits(wchar_t* out, std::size_t from, std::size_t count) const;
  // The narrow string at the read position: from and count as above.
  IOResult ScanCString(std::size_t& from, std::size_t& count);

  std::span<const BYTE> bytes_;
  std::size_t base_;
  std::size_t pos_ = 0;
  std::vector<Open> open_;
  std::vector<std::size_t> soundEnds_; // TreeIsSound's outer chunks' ends, kept for its next walk
  std::wstring error_;
  // The strings handed out by pointer, kept until the reader goes (a
  // restart keeps them too).
  KeptStrings<wchar_t> wideKept_;
  KeptStrings<char> narrowKept_;
};

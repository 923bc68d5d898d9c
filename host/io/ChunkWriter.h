// Builds a chunked byte stream: nested chunks with 16-bit ids and typed
// little-endian values, in memory or, given a sink, spilled to it as it
// grows. The scene writer uses it for the file's own chunks and, behind
// ISave, for each object's Save.
//
// A chunk holds either raw bytes or sub-chunks, never both. Misuse (data in a
// chunk that already holds sub-chunks, a sub-chunk in one that holds data,
// closing a chunk that is not open, a chunk over 2 GB) puts the writer in a
// failed state: every later write answers IO_ERROR and Error() says what went
// wrong first, so the caller can refuse to write the stream out.
#pragma once

#include "ByteCopy.h"
#include "ChunkFormat.h"
#include "refs/ReferenceMaker.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

// Where a ChunkWriter spills its stream: the bytes in order and, once a
// chunk closes whose header was spilled already, the header's length word.
// Offsets count from the stream's first byte. A sink does not throw: spills
// happen inside objects' Save, which may swallow exceptions; a sink that
// fails keeps its error for its owner to check and ignores what follows.
class ChunkSink {
public:
  virtual ~ChunkSink() = default;
  virtual void Append(std::span<const BYTE> bytes) = 0;
  // Overwrites bytes appended before.
  virtual void Patch(std::size_t offset, std::span<const BYTE> bytes) = 0;
};

class ChunkWriter {
public:
  // The whole stream kept in memory (Bytes).
  ChunkWriter() = default;
  // The stream spilled to sink whenever window bytes are held, so that a
  // stream of any size costs one window of memory and each byte is copied
  // once. sink must outlive the writer.
  ChunkWriter(ChunkSink& sink, std::size_t window) : sink_(&sink), window_(window) {}

  // Inline, as the writes: a save opens and closes a chunk for every few
  // bytes it writes.
  void BeginChunk(USHORT id) {
    if (!open_.empty()) {
      Open& parent = open_.back();
      if (parent.hasData) RefuseChunk(id);
      parent.hasChunks = true;
    }
    open_.push_back({id, spilled_ + used_});
    // The length word is set when the chunk closes.
    BYTE* header = Extend(ChunkFormat::kHeaderSize);
    header[0] = static_cast<BYTE>(id);
    header[1] = static_cast<BYTE>(id >> 8);
    StoreU32(header + 2, 0);
    Spill();
  }
  void EndChunk() {
    if (open_.empty()) return RefuseEnd();
    const Open chunk = open_.back();
    open_.pop_back();
    const std::size_t length = spilled_ + used_ - chunk.headerAt - ChunkFormat::kHeaderSize;
    if (length > ChunkFormat::kMaxLength) return RefuseLength(chunk.id, length);
    ULONG word = static_cast<ULONG>(length);
    if (chunk.hasChunks) word |= ChunkFormat::kContainerBit;
    const std::size_t wordAt = chunk.headerAt + 2;
    if (wordAt >= spilled_) StoreU32(bytes_.data() + (wordAt - spilled_), word);
    else PatchSpilled(wordAt, word);
  }

  // A whole chunk of raw bytes, as BeginChunk, Write and EndChunk make it,
  // with its length known up front: nothing to open, close or patch.
  IOResult PutChunk(USHORT id, const void* buf, std::size_t nbytes) {
    // The usual chunk, a small value among its parent's sub-chunks with room
    // to spare in the window, takes no call, so no registers are saved for
    // one; anything else takes the general path.
    const std::size_t total = ChunkFormat::kHeaderSize + nbytes;
    if (nbytes > kSmallValue || open_.empty() || open_.back().hasData || Failed() || bytes_.size() - used_ < total ||
        (sink_ && used_ + total >= window_))
      return PutAnyChunk(id, buf, nbytes);
    open_.back().hasChunks = true;
    BYTE* header = bytes_.data() + used_;
    used_ += total;
    header[0] = static_cast<BYTE>(id);
    header[1] = static_cast<BYTE>(id >> 8);
    StoreU32(header + 2, static_cast<ULONG>(nbytes));
    CopySmall(header + ChunkFormat::kHeaderSize, static_cast<const BYTE*>(buf), nbytes);
    return IO_OK;
  }

  IOResult Write(const void* buf, std::size_t nbytes) {
    if (!TakesData()) return IO_ERROR;
    if (nbytes == 0) return IO_OK;
    CopyBytes(Extend(nbytes), static_cast<const BYTE*>(buf), nbytes);
    Spill();
    return IO_OK;
  }
  IOResult PutU8(BYTE v);
  IOResult PutU16(USHORT v);
  IOResult PutU32(ULONG v) {
    if (!TakesData()) return IO_ERROR;
    StoreU32(Extend(4), v);
    Spill();
    return IO_OK;
  }
  IOResult PutI32(LONG v) { return PutU32(static_cast<ULONG>(v)); }
  IOResult PutFloat(float v);
  // A wide string as UTF-32LE code units with a terminating null unit.
  IOResult PutWString(std::wstring_view s);
  // A narrow string with its terminating null byte.
  IOResult PutCString(std::string_view s);

  // Number of chunks open right now.
  int Depth() const { return static_cast<int>(open_.size()); }
  bool Failed() const { return !error_.empty(); }
  const std::wstring& Error() const { return error_; }

  // The stream written so far; complete only when Depth() is 0. With a
  // sink, only what is not spilled yet.
  const std::vector<BYTE>& Bytes() const;
  // Hands every byte held to the sink (none without one).
  void Flush();

private:
  struct Open {
    USHORT id;
    std::size_t headerAt; // from the stream's first byte
    bool hasData = false;
    bool hasChunks = false;
  };
  static void StoreU32(BYTE* at, ULONG v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
  }
  // The longest value PutChunk writes without a call.
  static constexpr std::size_t kSmallValue = 32;
  // A copy of at most kSmallValue bytes without a call: two copies of a
  // fixed size that overlap cover any length between one and two times it.
  static void CopySmall(BYTE* to, const BYTE* from, std::size_t n) {
    const auto pair = [&](auto width) {
      std::memcpy(to, from, width);
      std::memcpy(to + n - width, from + n - width, width);
    };
    if (n >= 16) pair(std::integral_constant<std::size_t, 16>());
    else if (n >= 8) pair(std::integral_constant<std::size_t, 8>());
    else if (n >= 4) pair(std::integral_constant<std::size_t, 4>());
    else if (n >= 2) pair(std::integral_constant<std::size_t, 2>());
    else if (n == 1) *to = *from;
  }
  // PutChunk for any chunk and any state of the stream.
  IOResult PutAnyChunk(USHORT id, const void* buf, std::size_t nbytes);
  void Fail(std::wstring what);
  // The misuses BeginChunk and EndChunk meet, told out of line.
  void RefuseChunk(USHORT id);
  void RefuseEnd();
  void RefuseLength(USHORT id, std::size_t length);
  // Sets the length word of a chunk whose header the sink holds already.
  void PatchSpilled(std::size_t wordAt, ULONG word);
  // Whether data may go into the open chunk now (it then holds data); a
  // misuse fails the writer. Inline, as Extend: a save calls them for every
  // few bytes.
  bool TakesData() {
    if (open_.empty() || open_.back().hasChunks || Failed()) return RefuseData();
    open_.back().hasData = true;
    return true;
  }
  bool RefuseData();
  // Room for n more bytes at the end of the stream, to be filled by the
  // caller before it calls Spill.
  BYTE* Extend(std::size_t n) {
    if (bytes_.size() - used_ < n) Grow(n);
    BYTE* at = bytes_.data() + used_;
    used_ += n;
    return at;
  }
  void Grow(std::size_t n);
  // Hands a full window to the sink.
  void Spill() {
    if (sink_ && used_ >= window_) Flush();
  }

  ChunkSink* sink_ = nullptr;
  std::size_t window_ = 0;
  std::size_t spilled_ = 0; // bytes handed to the sink
  // The bytes not spilled yet are the first used_ of bytes_, which grows
  // ahead in steps (zeroed once) so that an append is a plain copy, however
  // few its bytes; Bytes() trims it to what was written.
  mutable std::vector<BYTE> bytes_;
  std::size_t used_ = 0;
  std::vector<Open> open_;
  std::wstring error_;
};

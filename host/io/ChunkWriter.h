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

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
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
  // bytes it writes. Each write tests first for the usual case (inside a
  // chunk of the right kind, with room in the buffer and the window) and
  // writes it without a call, so no registers are saved for one; any other
  // case takes the general path, out of line. Opening and closing are inline
  // always: the scene writer's loop over objects grew past what the
  // compiler inlines by itself.
  [[gnu::always_inline]] void BeginChunk(USHORT id) {
    if (depth_ == 0 || depth_ == openSlots_ || open_[depth_ - 1].hasData || !HasRoom(ChunkFormat::kHeaderSize))
      return BeginAnyChunk(id);
    open_[depth_ - 1].hasChunks = true;
    open_[depth_++] = {id, spilled_ + used_};
    // The length word is set when the chunk closes.
    PutHeader(id, 0);
  }
  [[gnu::always_inline]] void EndChunk() {
    if (depth_ == 0) return RefuseEnd();
    const Open& chunk = open_[--depth_];
    const std::size_t length = spilled_ + used_ - chunk.headerAt - ChunkFormat::kHeaderSize;
    if (length > ChunkFormat::kMaxLength) return RefuseLength(chunk.id, length);
    ULONG word = static_cast<ULONG>(length);
    if (chunk.hasChunks) word |= ChunkFormat::kContainerBit;
    const std::size_t wordAt = chunk.headerAt + 2;
    if (wordAt >= spilled_) StoreU32(buffer_.get() + (wordAt - spilled_), word);
    else PatchSpilled(wordAt, word);
  }

  // A whole chunk of raw bytes, as BeginChunk, Write and EndChunk make it,
  // with its length known up front: nothing to open, close or patch.
  IOResult PutChunk(USHORT id, const void* buf, std::size_t nbytes) {
    const std::size_t total = ChunkFormat::kHeaderSize + nbytes;
    if (nbytes > kSmallValue || depth_ == 0 || open_[depth_ - 1].hasData || Failed() || !HasRoom(total))
      return PutAnyChunk(id, buf, nbytes);
    open_[depth_ - 1].hasChunks = true;
    PutHeader(id, static_cast<ULONG>(nbytes));
    CopySmall(buffer_.get() + used_, static_cast<const BYTE*>(buf), nbytes);
    used_ += nbytes;
    return IO_OK;
  }

  // A whole chunk of nbytes raw bytes, as PutChunk writes it, that
  // fill(BYTE* at) writes in place (StoreU32, StoreWString): a chunk of
  // several values goes in without being assembled apart and copied.
  template <class Fill>
  IOResult PutChunkFilled(USHORT id, std::size_t nbytes, Fill&& fill) {
    if (nbytes > ChunkFormat::kMaxLength || depth_ == 0 || open_[depth_ - 1].hasData || Failed() ||
        !HasRoom(ChunkFormat::kHeaderSize + nbytes)) {
      std::vector<BYTE> bytes(nbytes);
      fill(bytes.data());
      return PutAnyChunk(id, bytes.data(), nbytes);
    }
    open_[depth_ - 1].hasChunks = true;
    PutHeader(id, static_cast<ULONG>(nbytes));
    fill(buffer_.get() + used_);
    used_ += nbytes;
    return IO_OK;
  }
  // BeginChunk(id), PutChunkFilled(firstId, nbytes, fill), then
  // BeginChunk(innerId): a chunk opened with a whole chunk of values ahead
  // of a chunk left open inside it, as the scene file opens each object,
  // with the state and the room checked once for the three.
  template <class Fill>
  [[gnu::always_inline]] void BeginChunkWith(USHORT id, USHORT firstId, std::size_t nbytes, Fill&& fill,
                                             USHORT innerId) {
    if (nbytes > ChunkFormat::kMaxLength || depth_ == 0 || depth_ + 2 > openSlots_ || open_[depth_ - 1].hasData ||
        Failed() || !HasRoom(3 * ChunkFormat::kHeaderSize + nbytes)) {
      BeginChunk(id);
      PutChunkFilled(firstId, nbytes, std::forward<Fill>(fill));
      return BeginChunk(innerId);
    }
    open_[depth_ - 1].hasChunks = true;
    open_[depth_] = {id, spilled_ + used_, false, true};
    PutHeader(id, 0);
    PutHeader(firstId, static_cast<ULONG>(nbytes));
    fill(buffer_.get() + used_);
    used_ += nbytes;
    open_[depth_ + 1] = {innerId, spilled_ + used_};
    PutHeader(innerId, 0);
    depth_ += 2;
  }
  // EndChunk(), then PutChunkFilled(nextId, nbytes, fill): a chunk closed
  // and a whole chunk of values after it, as the scene file follows each
  // object's data with its references, the state and the room checked once.
  template <class Fill>
  [[gnu::always_inline]] void EndChunkWith(USHORT nextId, std::size_t nbytes, Fill&& fill) {
    if (depth_ < 2 || nbytes > ChunkFormat::kMaxLength || Failed() || !HasRoom(ChunkFormat::kHeaderSize + nbytes) ||
        open_[depth_ - 1].headerAt < spilled_ ||
        spilled_ + used_ - open_[depth_ - 1].headerAt - ChunkFormat::kHeaderSize > ChunkFormat::kMaxLength) {
      EndChunk();
      PutChunkFilled(nextId, nbytes, std::forward<Fill>(fill));
      return;
    }
    const Open& chunk = open_[--depth_];
    ULONG word = static_cast<ULONG>(spilled_ + used_ - chunk.headerAt - ChunkFormat::kHeaderSize);
    if (chunk.hasChunks) word |= ChunkFormat::kContainerBit;
    StoreU32(buffer_.get() + (chunk.headerAt + 2 - spilled_), word);
    // The parent holds the chunk just closed: it takes chunks.
    PutHeader(nextId, static_cast<ULONG>(nbytes));
    fill(buffer_.get() + used_);
    used_ += nbytes;
  }
  // A value as the stream holds it, at a place PutChunkFilled gave.
  static void StoreU32(BYTE* at, ULONG v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &v, 4);
    } else {
      for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
    }
  }
  // A wide string as PutWString writes it, in 4 * (s.size() + 1) bytes.
  static void StoreWString(BYTE* at, std::wstring_view s) {
    if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
      // The characters as they lie in memory are their UTF-32LE units.
      if (!s.empty()) std::memcpy(at, s.data(), s.size() * 4);
      at += s.size() * 4;
    } else {
      for (wchar_t c : s) {
        StoreU32(at, static_cast<ULONG>(c));
        at += 4;
      }
    }
    StoreU32(at, 0);
  }

  // Whole chunks laid out as the stream holds them, containers among them
  // (as ISave::WriteChunks takes them), as PutChunk, BeginChunk and
  // EndChunk write each in turn: their headers hold their lengths already,
  // so they go in as one copy.
  IOResult PutChunks(const BYTE* chunks, std::size_t nbytes) {
    if (nbytes == 0 || depth_ == 0 || open_[depth_ - 1].hasData || Failed() || !HasRoom(nbytes))
      return PutAnyChunks(chunks, nbytes);
    open_[depth_ - 1].hasChunks = true;
    std::memcpy(buffer_.get() + used_, chunks, nbytes);
    used_ += nbytes;
    return IO_OK;
  }

  IOResult Write(const void* buf, std::size_t nbytes) {
    if (nbytes > kSmallValue || !TakesDataNow() || !HasRoom(nbytes)) return WriteAny(buf, nbytes);
    CopySmall(buffer_.get() + used_, static_cast<const BYTE*>(buf), nbytes);
    used_ += nbytes;
    return IO_OK;
  }
  IOResult PutU8(BYTE v);
  IOResult PutU16(USHORT v);
  IOResult PutU32(ULONG v) {
    if (!TakesDataNow() || !HasRoom(4)) return PutAnyU32(v);
    StoreU32(buffer_.get() + used_, v);
    used_ += 4;
    return IO_OK;
  }
  IOResult PutI32(LONG v) { return PutU32(static_cast<ULONG>(v)); }
  IOResult PutFloat(float v);
  // A wide string as UTF-32LE code units with a terminating null unit.
  IOResult PutWString(std::wstring_view s) {
    if constexpr (std::endian::native == std::endian::little && sizeof(wchar_t) == 4) {
      // The characters as they lie in memory are their UTF-32LE units. The
      // null goes first, so that nothing is left to do after the copy.
      const std::size_t units = s.size() * 4;
      if (TakesDataNow() && HasRoom(units + 4)) {
        BYTE* at = buffer_.get() + used_;
        used_ += units + 4;
        StoreU32(at + units, 0);
        if (units) std::memcpy(at, s.data(), units);
        return IO_OK;
      }
    }
    return PutAnyWString(s);
  }
  // A narrow string with its terminating null byte.
  IOResult PutCString(std::string_view s);

  // Number of chunks open right now.
  int Depth() const { return static_cast<int>(depth_); }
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
  // The writes for any case and any state of the stream.
  void BeginAnyChunk(USHORT id);
  IOResult PutAnyChunk(USHORT id, const void* buf, std::size_t nbytes);
  IOResult PutAnyChunks(const BYTE* chunks, std::size_t nbytes);
  IOResult WriteAny(const void* buf, std::size_t nbytes);
  IOResult PutAnyU32(ULONG v);
  IOResult PutAnyWString(std::wstring_view s);
  // Whether n more bytes fit the buffer without growing it and leave the
  // window short of full, so that nothing need be spilled.
  bool HasRoom(std::size_t n) const { return used_ + n < fastEnd_; }
  // A chunk header at the end of the stream, where HasRoom said it fits.
  void PutHeader(USHORT id, ULONG word) {
    BYTE* header = buffer_.get() + used_;
    header[0] = static_cast<BYTE>(id);
    header[1] = static_cast<BYTE>(id >> 8);
    StoreU32(header + 2, word);
    used_ += ChunkFormat::kHeaderSize;
  }
  // The innermost open chunk, or null when none is open.
  Open* Top() { return depth_ ? &open_[depth_ - 1] : nullptr; }
  void Fail(std::wstring what);
  // The misuses BeginChunk and EndChunk meet, told out of line.
  void RefuseChunk(USHORT id);
  void RefuseEnd();
  void RefuseLength(USHORT id, std::size_t length);
  // Sets the length word of a chunk whose header the sink holds already.
  void PatchSpilled(std::size_t wordAt, ULONG word);
  // Whether data may go into the open chunk now (it then holds data); a
  // misuse fails the writer.
  bool TakesData() { return TakesDataNow() || RefuseData(); }
  // TakesData without the failure: false for a misuse, which the general
  // path then tells.
  bool TakesDataNow() {
    if (depth_ == 0 || open_[depth_ - 1].hasChunks || Failed()) return false;
    open_[depth_ - 1].hasData = true;
    return true;
  }
  bool RefuseData();
  // Room for n more bytes at the end of the stream, to be filled by the
  // caller before it calls Spill.
  BYTE* Extend(std::size_t n) {
    if (capacity_ - used_ < n) Grow(n);
    BYTE* at = buffer_.get() + used_;
    used_ += n;
    return at;
  }
  void Grow(std::size_t n);
  // Sets fastEnd_ after the buffer changed size.
  void SetFastEnd() { fastEnd_ = sink_ ? std::min(window_, capacity_) : capacity_; }
  // Hands a full window to the sink.
  void Spill() {
    if (sink_ && used_ >= window_) Flush();
  }

  ChunkSink* sink_ = nullptr;
  std::size_t window_ = 0;
  std::size_t spilled_ = 0; // bytes handed to the sink
  // The bytes not spilled yet are the first used_ of the buffer, which
  // grows ahead so that an append is a plain copy, however few its bytes.
  // Nothing reads past used_: the room ahead is left as it comes, neither
  // cleared nor, once spilled, copied again.
  std::unique_ptr<BYTE[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // HasRoom's bound, kept as one number: the end of the buffer and, with a
  // sink, of the window.
  std::size_t fastEnd_ = 0;
  // What Bytes() answers, copied out when asked.
  mutable std::vector<BYTE> bytes_;
  // The open chunks are the first depth_ entries; the rest are room for
  // more, so that opening one is a store.
  std::vector<Open> open_;
  std::size_t depth_ = 0;
  std::size_t openSlots_ = 0; // open_.size(), read at every BeginChunk
  std::wstring error_;
};

/*
 * Appends chunks to a buffer and, given a sink, hands the buffer over once it reaches the window.
 * These are the general paths behind the header's inline writes: they grow the buffer, spill it
 * and refuse misuse. An open chunk's length is not known yet, so its header goes in with a zero
 * that EndChunk replaces, in the buffer or through the sink. The sum spilled_ + used_ is the
 * current stream offset throughout.
 */
#include "ChunkWriter.h"

#include "core/WStr.h"

#include <algorithm>
#include <bit>
#include <cstring>

void ChunkWriter::Fail(std::wstring what) {
  if (error_.empty()) error_ = std::move(what);
}

const std::vector<BYTE>& ChunkWriter::Bytes() const {
  bytes_.assign(buffer_.get(), buffer_.get() + used_);
  return bytes_;
}

// Without a sink, a capacity of 100 with 90 used becomes 200 when 50 more are asked for, and 390
// when 300 are. Pointers that Extend gave earlier do not survive this.
void ChunkWriter::Grow(std::size_t n) {
  // With a sink, the buffer is spilled once a window is full: it takes the
  // window and an eighth more (for the write that fills it) at once, left
  // as it comes, so that room a small stream never reaches is never
  // touched, where growing in steps would clear the room and copy the
  // window's bytes at each step.
  const std::size_t size = std::max(sink_ ? window_ + window_ / 8 : 2 * capacity_, used_ + n);
  auto grown = std::make_unique_for_overwrite<BYTE[]>(size);
  if (used_) std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = size;
  SetFastEnd();
}

void ChunkWriter::Flush() {
  if (!sink_ || used_ == 0) return;
  sink_->Append(std::span<const BYTE>(buffer_.get(), used_));
  // Moving the count from used_ to spilled_ keeps their sum, so the headerAt of each open chunk
  // stays right.
  spilled_ += used_;
  used_ = 0;
}

void ChunkWriter::RefuseChunk(USHORT id) {
  Fail(FormatWide(L"chunk 0x%04X opened inside chunk 0x%04X, which already holds data", id, Top()->id));
}

void ChunkWriter::RefuseEnd() { Fail(L"EndChunk without an open chunk"); }

void ChunkWriter::RefuseLength(USHORT id, std::size_t length) {
  Fail(FormatWide(L"chunk 0x%04X is %zu bytes long, over the 2 GB limit of a chunk", id, length));
}

void ChunkWriter::PatchSpilled(std::size_t wordAt, ULONG word) {
  // A length word is never split by a spill: the header goes in whole.
  BYTE stored[4];
  StoreU32(stored, word);
  sink_->Patch(wordAt, stored);
}

bool ChunkWriter::RefuseData() {
  // A writer that failed earlier may match neither case; its first error stands.
  if (!Top()) Fail(L"data written outside of any chunk");
  else if (Top()->hasChunks)
    Fail(FormatWide(L"data written into chunk 0x%04X, which already holds sub-chunks", Top()->id));
  return false;
}

void ChunkWriter::BeginAnyChunk(USHORT id) {
  if (Open* parent = Top()) {
    // The refused chunk is opened all the same, so that the caller's EndChunk closes it and not
    // its parent.
    if (parent->hasData) RefuseChunk(id);
    parent->hasChunks = true;
  }
  if (depth_ == openSlots_) {
    openSlots_ = std::max<std::size_t>(16, 2 * openSlots_);
    open_.resize(openSlots_);
  }
  // The offset is taken before Extend moves used_. The assignment also clears the flags that an
  // earlier chunk left in this slot.
  open_[depth_++] = {id, spilled_ + used_};
  // The length word is set when the chunk closes.
  BYTE* header = Extend(ChunkFormat::kHeaderSize);
  header[0] = static_cast<BYTE>(id);
  header[1] = static_cast<BYTE>(id >> 8);
  StoreU32(header + 2, 0);
  Spill();
}

IOResult ChunkWriter::PutAnyChunk(USHORT id, const void* buf, std::size_t nbytes) {
  if (Open* parent = Top()) {
    if (parent->hasData) RefuseChunk(id);
    parent->hasChunks = true;
  }
  if (Failed()) return IO_ERROR;
  if (nbytes > ChunkFormat::kMaxLength) {
    RefuseLength(id, nbytes);
    return IO_ERROR;
  }
  // Header and content get their room at once, since a second Extend could move the buffer and
  // leave header dangling.
  BYTE* header = Extend(ChunkFormat::kHeaderSize + nbytes);
  header[0] = static_cast<BYTE>(id);
  header[1] = static_cast<BYTE>(id >> 8);
  StoreU32(header + 2, static_cast<ULONG>(nbytes));
  CopyBytes(header + ChunkFormat::kHeaderSize, static_cast<const BYTE*>(buf), nbytes);
  Spill();
  return IO_OK;
}

IOResult ChunkWriter::PutAnyChunks(const BYTE* chunks, std::size_t nbytes) {
  for (std::size_t at = 0; at < nbytes;) {
    const std::size_t left = nbytes - at;
    const BYTE* header = chunks + at;
    // A header cut short counts as 0 here instead of being read past the end, and is refused
    // below.
    const ULONG word = left < ChunkFormat::kHeaderSize
                           ? 0
                           : ULONG(header[2]) | ULONG(header[3]) << 8 | ULONG(header[4]) << 16 | ULONG(header[5]) << 24;
    const ULONG length = word & ~ChunkFormat::kContainerBit;
    if (left < ChunkFormat::kHeaderSize || length > left - ChunkFormat::kHeaderSize) {
      Fail(FormatWide(L"chunks laid out for one step run past their %zu bytes", nbytes));
      return IO_ERROR;
    }
    const auto id = static_cast<USHORT>(header[0] | (header[1] << 8));
    IOResult res = IO_OK;
    if (word & ChunkFormat::kContainerBit) {
      BeginChunk(id);
      res = PutAnyChunks(header + ChunkFormat::kHeaderSize, length);
      // This runs even when the inner chunks failed, to keep the depth balanced. Opening and
      // closing return nothing, so their misuse is read from Failed().
      EndChunk();
      if (Failed()) res = IO_ERROR;
    } else {
      res = PutChunk(id, header + ChunkFormat::kHeaderSize, length);
    }
    if (res != IO_OK) return res;
    at += ChunkFormat::kHeaderSize + length;
  }
  return IO_OK;
}

IOResult ChunkWriter::WriteAny(const void* buf, std::size_t nbytes) {
  if (!TakesData()) return IO_ERROR;
  // Tested after TakesData, so even an empty write marks the chunk as holding data and bars
  // sub-chunks from it.
  if (nbytes == 0) return IO_OK;
  CopyBytes(Extend(nbytes), static_cast<const BYTE*>(buf), nbytes);
  Spill();
  return IO_OK;
}

IOResult ChunkWriter::PutAnyU32(ULONG v) {
  BYTE stored[4];
  StoreU32(stored, v);
  return WriteAny(stored, 4);
}

IOResult ChunkWriter::PutU8(BYTE v) { return Write(&v, 1); }

IOResult ChunkWriter::PutU16(USHORT v) {
  const BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  return Write(b, 2);
}

IOResult ChunkWriter::PutFloat(float v) {
  ULONG bits;
  std::memcpy(&bits, &v, 4);
  return PutU32(bits);
}

IOResult ChunkWriter::PutAnyWString(std::wstring_view s) {
  if (!TakesData()) return IO_ERROR;
  // Three characters take 16 bytes with their null. The string goes in whole, even past the
  // window, and is spilled afterwards.
  StoreWString(Extend((s.size() + 1) * 4), s);
  Spill();
  return IO_OK;
}

IOResult ChunkWriter::PutCString(std::string_view s) {
  const BYTE end = 0;
  // A null inside s is stored as it is, though ChunkReader's ScanCString would end the string
  // there.
  if (Write(s.data(), s.size()) != IO_OK) return IO_ERROR;
  return Write(&end, 1);
}

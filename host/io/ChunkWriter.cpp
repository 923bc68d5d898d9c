#include "ChunkWriter.h"

#include "core/WStr.h"

#include <cstring>

namespace {

void StoreU32(BYTE* at, ULONG v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}

} // namespace

void ChunkWriter::Fail(std::wstring what) {
  if (error_.empty()) error_ = std::move(what);
}

void ChunkWriter::Flush() {
  if (!sink_ || bytes_.empty()) return;
  sink_->Append(bytes_);
  spilled_ += bytes_.size();
  bytes_.clear();
}

void ChunkWriter::BeginChunk(USHORT id) {
  if (!open_.empty()) {
    Open& parent = open_.back();
    if (parent.hasData) {
      Fail(FormatWide(L"chunk 0x%04X opened inside chunk 0x%04X, which already holds data", id, parent.id));
    }
    parent.hasChunks = true;
  }
  open_.push_back({id, spilled_ + bytes_.size()});
  const BYTE header[ChunkFormat::kHeaderSize] = {static_cast<BYTE>(id), static_cast<BYTE>(id >> 8), 0, 0, 0, 0};
  bytes_.insert(bytes_.end(), header, header + ChunkFormat::kHeaderSize);
  if (sink_ && bytes_.size() >= window_) Flush();
}

void ChunkWriter::EndChunk() {
  if (open_.empty()) {
    Fail(L"EndChunk without an open chunk");
    return;
  }
  const Open chunk = open_.back();
  open_.pop_back();
  const std::size_t length = spilled_ + bytes_.size() - chunk.headerAt - ChunkFormat::kHeaderSize;
  if (length > ChunkFormat::kMaxLength) {
    Fail(FormatWide(L"chunk 0x%04X is %zu bytes long, over the 2 GB limit of a chunk", chunk.id, length));
    return;
  }
  ULONG word = static_cast<ULONG>(length);
  if (chunk.hasChunks) word |= ChunkFormat::kContainerBit;
  const std::size_t wordAt = chunk.headerAt + 2;
  if (wordAt >= spilled_) {
    StoreU32(bytes_.data() + (wordAt - spilled_), word);
    return;
  }
  // A length word is never split by a spill: the header goes in whole.
  BYTE stored[4];
  StoreU32(stored, word);
  sink_->Patch(wordAt, stored);
}

IOResult ChunkWriter::Write(const void* buf, std::size_t nbytes) {
  if (open_.empty()) Fail(L"data written outside of any chunk");
  else if (open_.back().hasChunks)
    Fail(FormatWide(L"data written into chunk 0x%04X, which already holds sub-chunks", open_.back().id));
  if (Failed()) return IO_ERROR;
  open_.back().hasData = true;
  if (nbytes == 0) return IO_OK;
  const BYTE* p = static_cast<const BYTE*>(buf);
  bytes_.insert(bytes_.end(), p, p + nbytes);
  if (sink_ && bytes_.size() >= window_) Flush();
  return IO_OK;
}

IOResult ChunkWriter::PutU8(BYTE v) { return Write(&v, 1); }

IOResult ChunkWriter::PutU16(USHORT v) {
  const BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  return Write(b, 2);
}

IOResult ChunkWriter::PutU32(ULONG v) {
  BYTE b[4];
  StoreU32(b, v);
  return Write(b, 4);
}

IOResult ChunkWriter::PutFloat(float v) {
  ULONG bits;
  std::memcpy(&bits, &v, 4);
  return PutU32(bits);
}

IOResult ChunkWriter::PutWString(std::wstring_view s) {
  scratch_.resize((s.size() + 1) * 4);
  BYTE* at = scratch_.data();
  for (wchar_t c : s) {
    StoreU32(at, static_cast<ULONG>(c));
    at += 4;
  }
  StoreU32(at, 0);
  return Write(scratch_.data(), scratch_.size());
}

IOResult ChunkWriter::PutCString(std::string_view s) {
  const BYTE end = 0;
  if (Write(s.data(), s.size()) != IO_OK) return IO_ERROR;
  return Write(&end, 1);
}

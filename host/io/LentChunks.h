// The chunks a stream lends a host object's Load (ILoad::ChunksAhead),
// taken apart one at a time: a load that knows its object's usual chunks
// reads them here without a call per chunk, and leaves the first chunk it
// does not take to the stream's open and read, which say what is wrong with
// it. What was taken is read past when this goes.
#pragma once

#include "ChunkFormat.h"
#include "ILoad.h"

#include <cstring>
#include <span>

// One chunk among lent bytes: its id, whether it holds sub-chunks, and its
// content from..to.
struct LentChunk {
  USHORT id = 0;
  bool holdsChunks = false;
  const BYTE* from = nullptr;
  const BYTE* to = nullptr;

  std::size_t Length() const { return static_cast<std::size_t>(to - from); }
  // The chunk at at, before end; false when its header or content does not
  // fit there.
  bool ReadAt(const BYTE* at, const BYTE* end) {
    if (static_cast<std::size_t>(end - at) < ChunkFormat::kHeaderSize) return false;
    ULONG word = 0;
    std::memcpy(&word, at + 2, sizeof word);
    const std::size_t length = word & ChunkFormat::kMaxLength;
    if (length > static_cast<std::size_t>(end - at) - ChunkFormat::kHeaderSize) return false;
    id = static_cast<USHORT>(at[0] | at[1] << 8);
    holdsChunks = (word & ChunkFormat::kContainerBit) != 0;
    from = at + ChunkFormat::kHeaderSize;
    to = from + length;
    return true;
  }
};

class LentChunks {
public:
  explicit LentChunks(ILoad* iload) : iload_(iload) {
    const std::span<const BYTE> ahead = iload->ChunksAhead();
    from_ = at_ = ahead.data();
    end_ = at_ + ahead.size();
  }
  ~LentChunks() {
    if (at_ != from_) iload_->SkipChunks(static_cast<ULONG>(at_ - from_));
  }
  LentChunks(const LentChunks&) = delete;
  LentChunks& operator=(const LentChunks&) = delete;

  // The next chunk, when one fits in what is left.
  bool Next(LentChunk& chunk) const { return chunk.ReadAt(at_, end_); }
  // Reads past chunk, the one Next answered.
  void Take(const LentChunk& chunk) { at_ = chunk.to; }
  // The bytes not taken yet, for a load that checks a run of chunks at
  // once; TakeBytes reads past such a run.
  std::span<const BYTE> Ahead() const { return {at_, end_}; }
  void TakeBytes(std::size_t nbytes) { at_ += nbytes; }
  // Whether chunks were lent and all taken: the level holds no more, and the
  // stream's open would answer IO_END.
  bool TookAll() const { return at_ != from_ && at_ == end_; }

private:
  ILoad* iload_;
  const BYTE* from_;
  const BYTE* at_;
  const BYTE* end_;
};

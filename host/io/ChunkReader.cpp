/*
 * Reads nested chunks from a byte buffer with one position and a stack of open chunks, the
 * innermost of which bounds every raw read. The inline calls in the header handle input that fits
 * and come here for the rest, where the first error is recorded with its path and offset. Opening
 * moves the position past a header and closing moves it to the chunk's end, so content may be left
 * unread. Trees can also be checked without opening a chunk, and strings are measured before they
 * are copied.
 */
#include "ChunkReader.h"

#include "ShallowChunkTree.h"
#include "WideUnits.h"

#include "core/WStr.h"

#include <bit>
#include <cstring>

namespace {

// Whether every chunk header in [at, end) of bytes fits inside its parent.
// The chunks of one parent are walked with its end at hand; the ends of the
// parents around it wait in ends. Out of line, so that TreeIsSound saves no
// registers for the usual walk (ChunkTree::ShallowIsSound).
[[gnu::noinline]] bool WalkIsSound(const BYTE* bytes, std::size_t at, std::size_t end, std::vector<std::size_t>& ends) {
  // The caller's vector is reused for its storage, and a walk that stopped at a broken header may
  // have left entries in it.
  ends.clear();
  std::size_t parentEnd = end;
  for (;;) {
    // The position lands on parentEnd and not beyond, because next is checked first. In an 18-byte
    // range, a container at 0 of length 12 has next = 18; the walk steps to 6, where a raw chunk
    // of length 6 ends at 18 too.
    while (at != parentEnd) {
      if (parentEnd - at < ChunkFormat::kHeaderSize) return false;
      const ULONG word = ChunkTree::HeaderWord(bytes + at);
      const std::size_t start = at + ChunkFormat::kHeaderSize;
      const std::size_t next = start + (word & ChunkFormat::kMaxLength);
      if (next > parentEnd) return false;
      if (word & ChunkFormat::kContainerBit) {
        ends.push_back(parentEnd);
        parentEnd = next;
        at = start;
      } else {
        at = next;
      }
    }
    if (ends.empty()) return true;
    // The end just reached is at most the outer one, so the walk goes on with the container's next
    // sibling, or pops again if there is none.
    parentEnd = ends.back();
    ends.pop_back();
  }
}

} // namespace

ChunkReader::ChunkReader(std::span<const BYTE> bytes, std::size_t baseOffset) : bytes_(bytes), base_(baseOffset) {}

std::wstring ChunkReader::Where() const {
  std::wstring where;
  if (open_.empty()) {
    where = L"at the top level";
  } else {
    where = L"in chunk ";
    // The outermost chunks and the innermost ones; a deep path is cut short.
    constexpr std::size_t kShown = 8;
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_.size() > 2 * kShown && i == kShown) {
        where += FormatWide(L" > (%zu more)", open_.size() - 2 * kShown);
        // With 20 open chunks, entries 0 to 7 are written, then "(4 more)", and i jumps to 12,
        // whose id this same pass still writes.
        i = open_.size() - kShown;
      }
      if (i) where += L" > ";
      where += FormatWide(L"0x%04X", open_[i].id);
    }
    where += FormatWide(L" (header at offset %zu)", base_ + open_.back().HeaderAt());
  }
  return where + FormatWide(L", at offset %zu", base_ + pos_);
}

IOResult ChunkReader::Fail(const std::wstring& what) {
  // The place comes from open_ and pos_ as they stand now, so a caller must fail while the
  // position still marks the trouble.
  if (error_.empty()) error_ = what + L", " + Where();
  return IO_ERROR;
}

IOResult ChunkReader::RefuseClose() { return Fail(L"CloseChunk without an open chunk"); }

IOResult ChunkReader::RefuseHeader(std::size_t end) {
  // This test comes first because end - start below would wrap around with less than a header
  // left.
  if (end - pos_ < ChunkFormat::kHeaderSize) {
    return Fail(FormatWide(L"truncated chunk header: %zu bytes left where a %u-byte header starts", end - pos_,
                           ChunkFormat::kHeaderSize));
  }
  const BYTE* h = bytes_.data() + pos_;
  const USHORT id = static_cast<USHORT>(h[0] | h[1] << 8);
  const std::size_t length = LoadU32(h + 2) & ChunkFormat::kMaxLength;
  const std::size_t start = pos_ + ChunkFormat::kHeaderSize;
  const std::wstring what = open_.empty() ? std::wstring(L"the stream") : std::wstring(L"its parent chunk");
  return Fail(FormatWide(L"chunk 0x%04X says it holds %zu bytes, but %ls has only %zu left", id, length, what.c_str(),
                         end - start));
}

bool ChunkReader::TreeIsSound(std::size_t at, std::size_t end) {
  // In a sound file, what follows a tree is some chunk's header at least.
  if (bytes_.size() - end >= ChunkFormat::kHeaderSize) {
    const int shallow = ChunkTree::ShallowIsSound(bytes_.data(), at, end);
    if (shallow >= 0) return shallow == 1;
  }
  return WalkIsSound(bytes_.data(), at, end, soundEnds_);
}

bool ChunkReader::IsSoundTreeBeforeHeader(std::size_t from, std::size_t to) {
  const int shallow = ChunkTree::ShallowIsSound(bytes_.data(), from - base_, to - base_);
  if (shallow >= 0) return shallow == 1;
  return WalkIsSound(bytes_.data(), from - base_, to - base_, soundEnds_);
}

IOResult ChunkReader::CheckChunkTree() {
  if (open_.empty() || !open_.back().holdsChunks) return IO_OK;
  if (TreeIsSound(pos_, open_.back().end)) {
    pos_ = open_.back().end;
    return IO_OK;
  }
  // Broken somewhere: the walk chunk by chunk finds where, and says so.
  const int depth = Depth();
  for (;;) {
    const IOResult res = OpenChunk();
    // IO_OK has gone one level deeper. IO_END means that this level is used up or holds raw bytes:
    // at the starting depth the walk is over, while deeper down CloseChunk jumps to the chunk's
    // end and its next sibling is tried.
    if (res == IO_OK) continue;
    if (res != IO_END) return res;
    if (Depth() == depth) return IO_OK;
    CloseChunk();
  }
}

IOResult ChunkReader::CheckReadable() {
  if (open_.empty()) return Fail(L"read outside of any chunk");
  if (open_.back().holdsChunks) return Fail(L"raw read from a chunk that holds sub-chunks");
  return IO_OK;
}

IOResult ChunkReader::ReadChecked(void* buf, std::size_t nbytes, std::size_t* nb) {
  if (nb) *nb = 0;
  if (CheckReadable() != IO_OK) return IO_ERROR;
  const std::size_t avail = open_.back().end - pos_;
  const std::size_t n = nbytes < avail ? nbytes : avail;
  // With 8 bytes wanted and 5 left, 5 are copied, nb becomes 5 and the answer is IO_ERROR. A copy
  // of nothing is left out, as its pointers may be null.
  if (n) std::memcpy(buf, bytes_.data() + pos_, n);
  if (nb) *nb = n;
  // The error names the offset where the read began.
  const IOResult res =
      n < nbytes ? Fail(FormatWide(L"short read: %zu bytes wanted, %zu left in the chunk", nbytes, avail)) : IO_OK;
  pos_ += n;
  return res;
}

IOResult ChunkReader::GetU8(BYTE& v) { return Read(&v, 1, nullptr); }

IOResult ChunkReader::GetU16(USHORT& v) {
  BYTE b[2];
  if (Read(b, 2, nullptr) != IO_OK) return IO_ERROR;
  v = static_cast<USHORT>(b[0] | b[1] << 8);
  return IO_OK;
}

IOResult ChunkReader::GetFloat(float& v) {
  ULONG u;
  if (GetU32(u) != IO_OK) return IO_ERROR;
  // The bits are copied, not converted: 0x3F800000 becomes 1.0.
  std::memcpy(&v, &u, 4);
  return IO_OK;
}

IOResult ChunkReader::ScanWString(std::size_t& from, std::size_t& count) {
  from = pos_;
  count = 0;
  // Where no raw read may be, the check says why.
  if (open_.empty() || open_.back().holdsChunks) return CheckReadable();
  const std::size_t end = open_.back().end;
  const BYTE* const first = bytes_.data() + pos_;
  const BYTE* const last = first + (end - pos_) / 4 * 4; // past the last whole unit
  const BYTE* const at = WideUnits::ScanCharacters(first, last);
  count = static_cast<std::size_t>(at - first) / 4;
  pos_ += static_cast<std::size_t>(at - first);
  // A whole unit left here is either the null that ends the string or a value that is no
  // character. With none left, the chunk's end closes the string as a null would, unless stray
  // bytes remain: 10 bytes holding two characters leave 2.
  if (end - pos_ >= 4) {
    const ULONG unit = LoadU32(bytes_.data() + pos_);
    if (unit != 0) return Fail(FormatWide(L"invalid character 0x%08X in a wide string", unit));
    pos_ += 4;
    return IO_OK;
  }
  if (pos_ != end) return Fail(FormatWide(L"wide string ends in a partial character (%zu stray bytes)", end - pos_));
  return IO_OK;
}

void ChunkReader::CopyUnits(wchar_t* out, std::size_t from, std::size_t count) const {
  WideUnits::Copy(out, bytes_.data() + from, count);
}

IOResult ChunkReader::ScanCString(std::size_t& from, std::size_t& count) {
  from = pos_;
  count = 0;
  if (CheckReadable() != IO_OK) return IO_ERROR;
  const std::size_t end = open_.back().end;
  while (pos_ < end) {
    // The null is passed but not counted: "ab" and its null give a count of 2 and move the
    // position by 3.
    if (bytes_[pos_++] == 0) return IO_OK;
    ++count;
  }
  return IO_OK;
}

IOResult ChunkReader::GetWString(std::wstring& out) {
  std::size_t from = 0, count = 0;
  const IOResult res = ScanWString(from, count);
  // What was read before an error stays in out.
  out.resize(count);
  CopyUnits(out.data(), from, count);
  return res;
}

IOResult ChunkReader::GetCString(std::string& out) {
  std::size_t from = 0, count = 0;
  const IOResult res = ScanCString(from, count);
  out.clear();
  if (count) out.assign(reinterpret_cast<const char*>(bytes_.data()) + from, count);
  return res;
}

IOResult ChunkReader::ReadWStringChunk(wchar_t** buf) {
  std::size_t from = 0, count = 0;
  const IOResult res = ScanWString(from, count);
  // On an error *buf is left alone, unlike GetWString, which hands out the part before it.
  if (res != IO_OK) return res;
  wchar_t* kept = wideKept_.Make(count);
  CopyUnits(kept, from, count);
  *buf = kept;
  return IO_OK;
}

IOResult ChunkReader::ReadCStringChunk(char** buf) {
  std::size_t from = 0, count = 0;
  const IOResult res = ScanCString(from, count);
  if (res != IO_OK) return res;
  char* kept = narrowKept_.Make(count);
  if (count) std::memcpy(kept, bytes_.data() + from, count);
  *buf = kept;
  return IO_OK;
}

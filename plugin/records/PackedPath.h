// PackedPath: a record's path (RecordPath.h: its names and its numbers) held
// in one block of bytes. Records are made by the thousand for every merged
// object and keep their path for life, but read it as lists only when they
// resolve, compare or save it: two lists and a block per name cost the load
// and the unload more than the rest of the record. The names and the numbers
// keep counts of their own (a file may hold lists of different lengths).
//
// A path may be given room of its own beside its record (the record factory
// makes a new record and the room for its path in one heap block): a path
// that fits there lives there, a longer one gets a heap block. The room
// belongs to the path's owner, so a path neither copies nor moves as a whole;
// Assign copies another path's contents into this path's room or block.
#pragma once

#include "records/RecordPath.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class PackedPath {
public:
  PackedPath() = default;
  ~PackedPath();
  PackedPath(const PackedPath&) = delete;
  PackedPath& operator=(const PackedPath&) = delete;

  // The bytes a path of these lists takes. Inline: every record made counts
  // them for the room it is made with.
  static std::size_t BytesFor(PathNamesView names, const PathNumbers& numbers) {
    if (names.empty() && numbers.Count() == 0) return 0;
    std::size_t chars = 0;
    for (const WStr& name : names) chars += static_cast<std::size_t>(name.Length()) + 1;
    return IntsBefore(static_cast<int>(names.size()), numbers.Count()) * sizeof(int) + chars * sizeof(wchar_t);
  }
  // bytes at room (aligned for int, kept as long as the path lives, after
  // the path in the block of the object that holds it) become the place for
  // the paths that fit; given once, to an empty path. Inline: every record
  // made is given its room. A room too large to describe in 32 bits is not
  // taken: the path then lives in heap blocks, as one without room does.
  void GiveRoom(std::byte* room, std::size_t bytes) {
    if (bytes > UINT32_MAX) return;
    roomOffset_ = static_cast<std::uint32_t>(room - reinterpret_cast<std::byte*>(this));
    roomBytes_ = static_cast<std::uint32_t>(bytes);
  }

  // Replaces the whole path.
  void Assign(PathNamesView names, const PathNumbers& numbers) { Assign(names, numbers, BytesFor(names, numbers)); }
  // The same with bytes, BytesFor(names, numbers), counted already: a new
  // record's maker counts them for the room it makes. Inline, as every
  // record made copies its path through here.
  void Assign(PathNamesView names, const PathNumbers& numbers, std::size_t bytes);
  void Assign(const PathNames& names, const PathNumbers& numbers) { Assign(ViewOf(names), numbers); }
  void Assign(const PackedPath& other);

  int NumNames() const { return Header(0); }
  int NumNumbers() const { return Header(1); }
  // Name i (its characters are followed by a terminator) and number i; an
  // index out of range throws MaxSDK::OutOfRangeException with the text of
  // a bad Tab index, as the lists did.
  std::wstring_view Name(int i) const;
  int Number(int i) const;

  // Replaces the numbers and keeps the names: in place while the count
  // stays, as it does when a reload finds a record's place again.
  void SetNumbers(const PathNumbers& numbers);

  // The lists, as copies.
  PathNames Names() const;
  PathNumbers Numbers() const;
  // Whether the numbers are these, read in place.
  bool NumbersAre(const PathNumbers& numbers) const;
  // Whether the names are these, read in place.
  bool NamesAre(PathNamesView names) const;
  // The same copies written into lists the caller keeps: the names go into
  // the strings there, which keep their blocks, so that a caller that copies
  // paths again and again allocates only for a longer name than before.
  void CopyTo(PathNames& names, PathNumbers& numbers) const;

private:
  // The ints before the characters: two counts, the numbers, the name ends.
  static std::size_t IntsBefore(int names, int numbers) { return 2 + static_cast<std::size_t>(names + numbers); }
  // The block: the two counts, the numbers, the end offset of each name in
  // the characters, then the characters, each name terminated.
  int Header(int i) const;
  // The size of a block that is there.
  std::size_t Bytes() const;
  const int* Ints() const;
  const wchar_t* Chars() const;
  // A place for bytes of path: the room when they fit, else a new heap
  // block; the block the path had is freed unless it is the place.
  std::byte* Place(std::size_t bytes);
  void FreeBlock();
  // The room; without one (no bytes fit there), the path's own address,
  // which is never a block's.
  std::byte* Room() { return reinterpret_cast<std::byte*>(this) + roomOffset_; }

  // Null for a path without names and numbers; the room or a heap block.
  std::byte* block_ = nullptr;
  // The room lies after the path inside its record's block: its distance
  // from the path and its size fit in 32 bits each, so that a path costs a
  // record which is made by the thousand no more than a pointer and two
  // counts.
  std::uint32_t roomOffset_ = 0;
  std::uint32_t roomBytes_ = 0;
};

inline void PackedPath::Assign(PathNamesView names, const PathNumbers& numbers, std::size_t bytes) {
  if (bytes == 0) {
    FreeBlock();
    return;
  }
  // A new record's path goes into its room: no block to free, no call.
  if (!block_ && bytes <= roomBytes_) block_ = Room();
  else Place(bytes);
  const int nameCount = static_cast<int>(names.size());
  const int numberCount = numbers.Count();
  auto* out = reinterpret_cast<int*>(block_);
  out[0] = nameCount;
  out[1] = numberCount;
  // Read in place: the count bounds the reads.
  const int* number = numbers.begin();
  for (int i = 0; i < numberCount; ++i) out[2 + i] = number[i];
  auto* text = reinterpret_cast<wchar_t*>(out + IntsBefore(nameCount, numberCount));
  int end = 0;
  for (int i = 0; i < nameCount; ++i) {
    // A name's text is always terminated: it is copied with its terminator.
    const WStr& name = names[static_cast<std::size_t>(i)];
    const int length = name.Length();
    std::memcpy(text + end, name.data(), static_cast<std::size_t>(length + 1) * sizeof(wchar_t));
    end += length + 1;
    out[2 + numberCount + i] = end;
  }
}

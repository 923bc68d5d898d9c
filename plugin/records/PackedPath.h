// PackedPath: a record's path (RecordPath.h: its names and its numbers) held
// in one heap block. Records are made by the thousand for every merged
// object and keep their path for life, but read it as lists only when they
// resolve, compare or save it: two lists and a block per name cost the load
// and the unload more than the rest of the record. The names and the numbers
// keep counts of their own (a file may hold lists of different lengths).
#pragma once

#include "records/RecordPath.h"

#include <cstddef>
#include <memory>
#include <string_view>

class PackedPath {
public:
  PackedPath() = default;
  PackedPath(PathNamesView names, const PathNumbers& numbers);
  PackedPath(const PathNames& names, const PathNumbers& numbers) : PackedPath(ViewOf(names), numbers) {}
  PackedPath(const PackedPath& other);
  PackedPath& operator=(const PackedPath& other);
  PackedPath(PackedPath&&) noexcept = default;
  PackedPath& operator=(PackedPath&&) noexcept = default;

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

private:
  // The block: the two counts, the numbers, the end offset of each name in
  // the characters, then the characters, each name terminated.
  int Header(int i) const;
  // The size of a block that is there.
  std::size_t Bytes() const;
  const int* Ints() const;
  const wchar_t* Chars() const;

  // Null for a path without names and numbers.
  std::unique_ptr<std::byte[]> block_;
};

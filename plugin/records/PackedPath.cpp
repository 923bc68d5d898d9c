/*
 * Packs a path's two lists into one run of bytes and reads them back. Assign and SetNumbers build
 * the block, in the room or on the heap, and the readers find its parts from the two counts at the
 * front: the numbers follow the counts, the name ends follow the numbers, and the ends mark where
 * one name stops and the next begins. A path with neither names nor numbers has no block, and its
 * counts then read as 0.
 */
#include "records/PackedPath.h"

#include "core/MaxException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

PackedPath::~PackedPath() { FreeBlock(); }

void PackedPath::FreeBlock() {
  if (block_ != Room()) delete[] block_;
  block_ = nullptr;
}

std::byte* PackedPath::Place(std::size_t bytes) {
  // A new record's path has no block yet.
  if (block_) FreeBlock();
  // Plain bytes begin the lifetimes of the ints and characters stored in
  // them; the ints come first, so the characters stay aligned.
  block_ = bytes <= roomBytes_ ? Room() : new std::byte[bytes];
  return block_;
}

void PackedPath::Assign(const PackedPath& other) {
  // Place lets go of this path's block before the copy runs, so a path assigned to itself would
  // lose its contents.
  if (this == &other) return;
  if (!other.block_) {
    FreeBlock();
    return;
  }
  const std::size_t bytes = other.Bytes();
  // The name ends are offsets, not pointers, so the bytes are a valid path wherever they are
  // copied.
  std::memcpy(Place(bytes), other.block_, bytes);
}

void PackedPath::SetNumbers(const PathNumbers& numbers) {
  const int count = numbers.Count();
  if (block_ && count == NumNumbers()) {
    auto* ints = reinterpret_cast<int*>(block_);
    for (int i = 0; i < count; ++i) ints[2 + i] = numbers[i];
    return;
  }
  const int names = NumNames();
  // Also catches a path without a block, whose size Bytes below could not read.
  if (names == 0) {
    Assign(PathNamesView(), numbers);
    return;
  }
  // The name ends and characters move over as they are, after the new
  // numbers: into the room when they fit there (where they may already
  // be), else into a new block.
  const std::size_t oldHead = IntsBefore(0, NumNumbers()) * sizeof(int);
  // Names "ab" and "c" going from 2 numbers to 3, with 4-byte ints and 2-byte characters: 34 bytes
  // less a head of 16 leave 18, which move to offset 20.
  const std::size_t rest = Bytes() - oldHead;
  const std::size_t newHead = IntsBefore(0, count) * sizeof(int);
  std::byte* old = block_;
  std::byte* room = Room();
  std::byte* block = newHead + rest <= roomBytes_ ? room : new std::byte[newHead + rest];
  // Done before the counts and numbers are written, which could overwrite the old name ends;
  // memmove, since both places may overlap in the room.
  std::memmove(block + newHead, old + oldHead, rest);
  if (old != room) delete[] old;
  block_ = block;
  auto* ints = reinterpret_cast<int*>(block_);
  ints[0] = names;
  ints[1] = count;
  for (int i = 0; i < count; ++i) ints[2 + i] = numbers[i];
}

std::size_t PackedPath::Bytes() const {
  const int names = NumNames();
  const int* ends = Ints() + 2 + NumNumbers();
  const std::size_t chars = names > 0 ? static_cast<std::size_t>(ends[names - 1]) : 0;
  return IntsBefore(names, NumNumbers()) * sizeof(int) + chars * sizeof(wchar_t);
}

int PackedPath::Header(int i) const { return block_ ? Ints()[i] : 0; }

const int* PackedPath::Ints() const { return reinterpret_cast<const int*>(block_); }

const wchar_t* PackedPath::Chars() const {
  return reinterpret_cast<const wchar_t*>(Ints() + IntsBefore(NumNames(), NumNumbers()));
}

std::wstring_view PackedPath::Name(int i) const {
  if (i < 0 || i >= NumNames()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  const int* ends = Ints() + 2 + NumNumbers();
  // For "ab" and "c" the ends are 3 and 5: name 1 begins at 3 and has 5 - 3 - 1 = 1 character.
  const int begin = i == 0 ? 0 : ends[i - 1];
  // Less the terminator.
  return std::wstring_view(Chars() + begin, static_cast<std::size_t>(ends[i] - begin - 1));
}

int PackedPath::Number(int i) const {
  if (i < 0 || i >= NumNumbers()) throw MaxSDK::OutOfRangeException(TabTexts::kBadIndex);
  return Ints()[2 + i];
}

PathNames PackedPath::Names() const {
  PathNames names;
  const int count = NumNames();
  names.Resize(count);
  for (int i = 0; i < count; ++i) names.Append(WStr(Name(i)));
  return names;
}

PathNumbers PackedPath::Numbers() const {
  PathNumbers numbers;
  const int count = NumNumbers();
  if (count > 0) numbers.Append(count, Ints() + 2);
  return numbers;
}

bool PackedPath::NumbersAre(const PathNumbers& numbers) const {
  const int* own = NumNumbers() > 0 ? Ints() + 2 : nullptr;
  return std::equal(own, own + NumNumbers(), numbers.begin(), numbers.end());
}

bool PackedPath::NamesAre(PathNamesView names) const {
  if (NumNames() != static_cast<int>(names.size())) return false;
  for (int i = 0; i < NumNames(); ++i) {
    const WStr& name = names[static_cast<std::size_t>(i)];
    if (Name(i) != std::wstring_view(name.data(), static_cast<std::size_t>(name.Length()))) return false;
  }
  return true;
}

void PackedPath::CopyTo(PathNames& names, PathNumbers& numbers) const {
  const int count = NumNames();
  names.SetCount(count);
  // Each name is stored with its terminator.
  for (int i = 0; i < count; ++i) names[i] = Name(i).data();
  numbers.SetCount(0);
  if (NumNumbers() > 0) numbers.Append(NumNumbers(), Ints() + 2);
}

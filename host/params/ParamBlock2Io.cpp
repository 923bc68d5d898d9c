// Scene-file chunks of parameter block 2, and its class descriptor (the
// scene reader makes blocks through it before loading them).
//
// 0x0001  u32 owner SuperClassID, u32 owner Class_ID a, u32 b, i32 block id
// 0x0002  one per saved parameter, holding:
//   0x0003  i32 ParamID, i32 type, i32 entry count
//   0x0004  the entries' values, packed: f32 (float family), i32 (int
//           family), 3 × f32 (point3, colour), 2 × f32 (point2), 4 × f32
//           (point4, colour with alpha), 12 × f32 and u32 flags (matrix3,
//           52 bytes); absent for other types
//   0x0005  one per entry of a string or file name: the text
//   0x0006  one per entry of a bitmap: empty for no bitmap, else chunk
//           0x0007 holding the BitmapInfo (PBBitmap.h)
// Transient parameters are not written. Reference values and controllers
// are the block's references, written by the scene writer.
#include "ParamBlock2.h"

#include "core/FloatToInt.h"
#include "io/ByteCopy.h"
#include "io/ChunkFormat.h"
#include "io/HostLog.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "io/LentChunks.h"
#include "plugins/ClassDirectory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace {

constexpr USHORT kHeaderChunk = 0x0001;
constexpr USHORT kParamChunk = 0x0002;
constexpr USHORT kParamHeadChunk = 0x0003;
constexpr USHORT kNumbersChunk = 0x0004;
constexpr USHORT kTextChunk = 0x0005;
constexpr USHORT kBitmapChunk = 0x0006;
constexpr USHORT kBitmapInfoChunk = 0x0007;

// Values laid out one after another as they lie in memory, then written in
// one go: a block's values are a few bytes each, and a write per value costs
// more than the value.
class Packed {
public:
  template <class T>
  void Add(const T& v) {
    static_assert(sizeof v <= sizeof bytes_);
    std::memcpy(bytes_ + size_, &v, sizeof v);
    size_ += sizeof v;
  }
  IOResult WriteTo(ISave* isave) {
    ULONG nb = 0;
    const IOResult res = isave->Write(bytes_, static_cast<ULONG>(size_), &nb);
    size_ = 0;
    return res;
  }
  // The values as a chunk of their own.
  IOResult WriteChunkTo(ISave* isave, USHORT id) {
    const IOResult res = isave->WriteChunk(id, bytes_, static_cast<ULONG>(size_));
    size_ = 0;
    return res;
  }
  std::span<const BYTE> Bytes() const { return {bytes_, size_}; }
  void Clear() { size_ = 0; }

private:
  BYTE bytes_[52]; // the longest entry: a matrix3
  std::size_t size_ = 0;
};

template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
  ULONG nb = 0;
  return iload->Read(&v, sizeof v, &nb);
}

bool IsFloatType(ParamType2 t) { return IsFloatFamilyType(t); }
bool IsIntType(ParamType2 t) { return IsIntFamilyType(t); }
bool IsPackedType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return IsFloatType(t) || IsIntType(t) || IsPoint3ControlledType(t) || b == TYPE_POINT2 || b == TYPE_POINT4 ||
         b == TYPE_FRGBA || b == TYPE_MATRIX3;
}

template <class Stream, class Io, class Float>
IOResult Floats(Stream* stream, Io io, Float* values, int n) {
  IOResult res = IO_OK;
  for (int k = 0; k < n && res == IO_OK; ++k) res = io(stream, values[k]);
  return res;
}

// One packed entry, written (Entry const, into Packed) or read (from ILoad).
template <class Entry>
auto& WideOf(Entry& e) {
  if constexpr (std::is_const_v<Entry>) return e.Wide();
  else return e.WritableWide();
}

template <class Stream, class Io, class Entry>
IOResult PackedEntry(Stream* stream, Io io, ParamType2 type, Entry& e) {
  switch (BaseParamType(type)) {
  case TYPE_POINT2: {
    float v[2] = {e.Wide().p2.x, e.Wide().p2.y};
    const IOResult res = Floats(stream, io, v, 2);
    if constexpr (!std::is_const_v<Entry>) e.WritableWide().p2 = Point2(v[0], v[1]);
    return res;
  }
  case TYPE_POINT4:
  case TYPE_FRGBA: {
    const Point4& p4 = e.Wide().p4;
    float v[4] = {p4.x, p4.y, p4.z, p4.w};
    const IOResult res = Floats(stream, io, v, 4);
    if constexpr (!std::is_const_v<Entry>) e.WritableWide().p4 = Point4(v[0], v[1], v[2], v[3]);
    return res;
  }
  case TYPE_MATRIX3: {
    // Row by row: each row is an array of its own.
    auto& m = WideOf(e).m;
    IOResult res = IO_OK;
    for (auto& row : m.m)
      if (res == IO_OK) res = Floats(stream, io, row, 3);
    if (res == IO_OK) res = io(stream, m.flags);
    return res;
  }
  default:
    if (IsFloatType(type)) return io(stream, e.f);
    if (IsIntType(type)) return io(stream, e.i);
    IOResult res = io(stream, e.p.x);
    if (res == IO_OK) res = io(stream, e.p.y);
    if (res == IO_OK) res = io(stream, e.p.z);
    return res;
  }
}

struct Packer {
  template <class T>
  IOResult operator()(Packed* packed, const T& v) const {
    packed->Add(v);
    return IO_OK;
  }
};
struct Reader {
  template <class T>
  IOResult operator()(ILoad* iload, T& v) const { return ReadValue(iload, v); }
};
// Bytes read ahead, taken apart value by value.
struct ReadAhead {
  const BYTE* at;
  const BYTE* end;
};
struct Unpacker {
  template <class T>
  IOResult operator()(ReadAhead* in, T& v) const {
    if (static_cast<std::size_t>(in->end - in->at) < sizeof v) return IO_ERROR;
    std::memcpy(&v, in->at, sizeof v);
    in->at += sizeof v;
    return IO_OK;
  }
};
bool IsTextType(ParamType2 t) {
  const ParamType2 b = BaseParamType(t);
  return b == TYPE_STRING || b == TYPE_FILENAME;
}

// Chunks laid out as the stream holds them, handed over in one step
// (ISave::WriteChunks): a block's usual parameter is a container of two
// small chunks, and the four calls that would write it cost more than its
// bytes.
class LaidOutChunks {
public:
  // The most a usual parameter takes: its container, head and a matrix3.
  static constexpr std::size_t kLongestParam = 3 * ChunkFormat::kHeaderSize + sizeof(int[3]) + 52;

  bool HasRoomForParam() const { return sizeof bytes_ - size_ >= kLongestParam; }
  // A usual parameter whole, where HasRoomForParam said it fits: its
  // container, its head and, given value, the value's numbers. Each part is
  // written in its place, its length known once its values are in, so that
  // nothing goes through a buffer of its own first or is reopened after.
  void PutParam(const ParamDef& def, std::size_t entryCount, const PBEntry* value) {
    constexpr std::size_t kHeader = ChunkFormat::kHeaderSize;
    BYTE* const param = bytes_ + size_;
    BYTE* const head = param + kHeader;
    const int headValues[3] = {static_cast<int>(def.ID), static_cast<int>(def.type), static_cast<int>(entryCount)};
    std::memcpy(head + kHeader, headValues, sizeof headValues);
    BYTE* end = head + kHeader + sizeof headValues;
    if (value) {
      WriteAhead out{end + kHeader};
      PackedEntry(&out, Storer(), def.type, *value);
      PutHeaderAt(end, kNumbersChunk, static_cast<ULONG>(out.at - end - kHeader));
      end = out.at;
    }
    PutHeaderAt(head, kParamHeadChunk, sizeof headValues);
    PutHeaderAt(param, kParamChunk, static_cast<ULONG>(end - param - kHeader) | ChunkFormat::kContainerBit);
    size_ = static_cast<std::size_t>(end - bytes_);
  }
  // packed's values as a chunk of raw bytes; packed is emptied.
  void Put(USHORT id, Packed& packed) {
    const std::span<const BYTE> bytes = packed.Bytes();
    PutHeaderAt(bytes_ + size_, id, static_cast<ULONG>(bytes.size()));
    size_ += ChunkFormat::kHeaderSize;
    CopyBytes(bytes_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    packed.Clear();
  }
  IOResult WriteTo(ISave* isave) {
    if (size_ == 0) return IO_OK;
    const IOResult res = isave->WriteChunks(bytes_, static_cast<ULONG>(size_));
    size_ = 0;
    return res;
  }

private:
  // Values stored one after another where a chunk's bytes go.
  struct WriteAhead {
    BYTE* at;
  };
  struct Storer {
    template <class T>
    IOResult operator()(WriteAhead* out, const T& v) const {
      std::memcpy(out->at, &v, sizeof v);
      out->at += sizeof v;
      return IO_OK;
    }
  };
  static void StoreWord(BYTE* at, ULONG word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(word >> (8 * i));
  }
  static void PutHeaderAt(BYTE* at, USHORT id, ULONG word) {
    at[0] = static_cast<BYTE>(id);
    at[1] = static_cast<BYTE>(id >> 8);
    StoreWord(at + 2, word);
  }

  BYTE bytes_[1024];
  std::size_t size_ = 0;
};

class ParamBlock2ClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new ParamBlock2(nullptr, nullptr)); }
  const MCHAR* ClassName() override { return L"ParamBlock2"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  Class_ID ClassID() override { return PARAM_BLOCK2_CLASS_ID_HOST; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static ParamBlock2ClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

} // namespace

IOResult ParamBlock2::Save(ISave* isave) {
  ClassDesc2* cd = desc_ ? desc_->cd : nullptr;
  Packed packed;
  packed.Add(static_cast<ULONG>(cd ? cd->SuperClassID() : 0));
  packed.Add(cd ? cd->ClassID().PartA() : ULONG(0xffffffff));
  packed.Add(cd ? cd->ClassID().PartB() : ULONG(0xffffffff));
  packed.Add(static_cast<int>(ID()));
  // The header and the usual parameters (one number, or values the
  // block's references hold) are laid out and handed over together; any
  // other parameter is written on its own, after what was laid out before.
  LaidOutChunks laidOut;
  laidOut.Put(kHeaderChunk, packed);
  IOResult res = IO_OK;

  // The definitions as one span, its bound read once: a look-up per
  // parameter checks its index and counts the definitions every time. An
  // entry past them is refused by the look-up, as before.
  const std::span<const ParamDef> defs = Defs();
  for (int j = 0; j < static_cast<int>(values_.size()); ++j) {
    const ParamDef& def =
        static_cast<std::size_t>(j) < defs.size() ? defs[static_cast<std::size_t>(j)] : desc_->GetParamDefByIndex(j);
    if (def.flags & P_TRANSIENT) continue;
    const auto& entries = values_[static_cast<std::size_t>(j)];
    const bool numbers = IsPackedType(def.type);
    if (numbers ? entries.size() == 1 : !IsTextType(def.type) && BaseParamType(def.type) != TYPE_BITMAP) {
      if (!laidOut.HasRoomForParam() && (res = laidOut.WriteTo(isave)) != IO_OK) return res;
      laidOut.PutParam(def, entries.size(), numbers ? &entries[0] : nullptr);
      continue;
    }
    if ((res = laidOut.WriteTo(isave)) != IO_OK) return res;
    isave->BeginChunk(kParamChunk);
    packed.Add(static_cast<int>(def.ID));
    packed.Add(static_cast<int>(def.type));
    packed.Add(static_cast<int>(entries.size()));
    res = packed.WriteChunkTo(isave, kParamHeadChunk);
    if (res == IO_OK && numbers) {
      isave->BeginChunk(kNumbersChunk);
      for (const PBEntry& e : entries) {
        if (res != IO_OK) break;
        PackedEntry(&packed, Packer(), def.type, e);
        res = packed.WriteTo(isave);
      }
      isave->EndChunk();
    }
    if (BaseParamType(def.type) == TYPE_BITMAP) {
      for (const PBEntry& e : entries) {
        if (res != IO_OK) break;
        isave->BeginChunk(kBitmapChunk);
        if (const auto& bm = e.Wide().bm) {
          isave->BeginChunk(kBitmapInfoChunk);
          res = bm->bi.Save(isave);
          isave->EndChunk();
        }
        isave->EndChunk();
      }
    }
    if (IsTextType(def.type)) {
      for (const PBEntry& e : entries) {
        if (res != IO_OK) break;
        isave->BeginChunk(kTextChunk);
        res = isave->WriteWString(e.Text().data());
        isave->EndChunk();
      }
    }
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return laidOut.WriteTo(isave);
}

namespace {

// The bytes one entry takes in the numbers chunk.
std::size_t NumberBytes(ParamType2 t) {
  switch (BaseParamType(t)) {
  case TYPE_POINT2: return 8;
  case TYPE_POINT4:
  case TYPE_FRGBA: return 16;
  case TYPE_MATRIX3: return 52;
  default: return IsFloatType(t) || IsIntType(t) ? 4 : 12;
  }
}

// Whether the entries of type t are held in the parameter's own chunk (its
// numbers or texts). The others (references) are the block's reference
// slots, which the scene writer writes elsewhere, each in 4 bytes.
bool HeldInChunk(ParamType2 t) { return IsPackedType(t) || IsTextType(t) || BaseParamType(t) == TYPE_BITMAP; }

// One parameter chunk's contents. The entries are made as their values are
// read, never ahead from the saved count: a count the chunk cannot hold is a
// read error.
struct SavedParam {
  int id = -1;
  int type = -1;
  int count = 0;
  bool haveNumbers = false;

  // Ready for the next parameter; the entries keep their buffer, as a block
  // reads one parameter after another.
  void Clear() {
    id = -1;
    type = -1;
    count = 0;
    size_ = 0;
    first_ = PBEntry();
    more_.clear();
    haveNumbers = false;
  }
  std::size_t Size() const { return size_; }
  // Makes the entries at least n.
  void Grow(std::size_t n) {
    if (n > 1 && more_.size() < n - 1) more_.resize(n - 1);
    size_ = std::max(size_, n);
  }
  PBEntry& operator[](std::size_t k) { return k == 0 ? first_ : more_[k - 1]; }

private:
  // Most parameters hold one entry: it is kept here, and a list is made
  // only for a table's further ones.
  std::size_t size_ = 0;
  PBEntry first_;
  std::vector<PBEntry> more_;
};

// The open bitmap chunk into entry (null: read and dropped).
IOResult ReadBitmapEntry(ILoad* iload, PBEntry* entry) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kBitmapInfoChunk) {
      BitmapInfo info;
      res = info.Load(iload);
      if (res == IO_OK && entry) entry->WritableWide().bm = std::make_shared<const PBBitmap>(info);
    }
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}

IOResult ReadSavedParam(ILoad* iload, SavedParam& saved) {
  IOResult res;
  int texts = 0;
  int bitmaps = 0;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kParamHeadChunk:
      if (iload->CurChunkLength() >= sizeof(int[3])) {
        // A whole head is read in one go; a short one value by value, so
        // that the read that fails is the one it always was.
        int head[3] = {};
        res = ReadValue(iload, head);
        saved.id = head[0];
        saved.type = head[1];
        saved.count = head[2];
      } else {
        res = ReadValue(iload, saved.id);
        if (res == IO_OK) res = ReadValue(iload, saved.type);
        if (res == IO_OK) res = ReadValue(iload, saved.count);
      }
      if (res == IO_OK && saved.count < 0) res = IO_ERROR;
      break;
    case kNumbersChunk: {
      const std::size_t count = static_cast<std::size_t>(saved.count);
      const std::size_t size = NumberBytes(saved.type);
      if (count > iload->CurChunkLength() / size) {
        res = IO_ERROR;
        break;
      }
      saved.haveNumbers = true;
      saved.Grow(count);
      // A parameter's few values are read in one go, then taken apart.
      BYTE ahead[256];
      if (count > 0 && count * size <= sizeof ahead) {
        ULONG nb = 0;
        res = iload->Read(ahead, static_cast<ULONG>(count * size), &nb);
        ReadAhead in{ahead, ahead + count * size};
        for (std::size_t k = 0; k < count && res == IO_OK; ++k) res = PackedEntry(&in, Unpacker(), saved.type, saved[k]);
      } else {
        for (std::size_t k = 0; k < count && res == IO_OK; ++k) res = PackedEntry(iload, Reader(), saved.type, saved[k]);
      }
      break;
    }
    case kBitmapChunk: {
      // One chunk an entry, so the entries grow no faster than the file.
      PBEntry* entry = nullptr;
      if (bitmaps < saved.count) {
        const std::size_t at = static_cast<std::size_t>(bitmaps);
        saved.Grow(at + 1);
        entry = &saved[at];
      }
      res = ReadBitmapEntry(iload, entry);
      ++bitmaps;
      break;
    }
    case kTextChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK && texts < saved.count) {
        const std::size_t at = static_cast<std::size_t>(texts);
        saved.Grow(at + 1);
        saved[at].SetText(text ? text : L"");
      }
      ++texts;
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// A parameter chunk as the writer makes it: a head, and the numbers when
// there are any, each whole, the numbers as many as the head counts.
struct UsualParam {
  LentChunk chunk;
  int id = -1;
  int type = -1;
  int count = 0;
  const BYTE* numbers = nullptr; // null when the chunk holds none
  const BYTE* numbersEnd = nullptr;
};

// The next parameter chunk into usual when it is the usual one. Anything
// else answers false with the chunk left for the open and read, which say
// what is wrong.
bool NextUsualParam(const LentChunks& chunks, UsualParam& usual) {
  LentChunk& param = usual.chunk;
  LentChunk head, numbers;
  if (!chunks.Next(param) || param.id != kParamChunk || !param.holdsChunks) return false;
  if (!head.ReadAt(param.from, param.to) || head.id != kParamHeadChunk || head.holdsChunks ||
      head.Length() < sizeof(int[3]))
    return false;
  int values[3];
  std::memcpy(values, head.from, sizeof values);
  if (values[2] < 0) return false;
  if (head.to != param.to) {
    if (!numbers.ReadAt(head.to, param.to) || numbers.id != kNumbersChunk || numbers.holdsChunks ||
        numbers.to != param.to)
      return false;
    if (static_cast<std::size_t>(values[2]) > numbers.Length() / NumberBytes(values[1])) return false;
    usual.numbers = numbers.from;
    usual.numbersEnd = numbers.to;
  }
  usual.id = values[0];
  usual.type = values[1];
  usual.count = values[2];
  return true;
}

// A parameter holding one number (a float or an int), the most common kind,
// laid out as the writer lays it: the parameter chunk, its head chunk with a
// count of one, and a numbers chunk of four bytes. Its headers and count are
// known bytes, compared as such; anything else is left to NextUsualParam.
constexpr std::size_t kOneNumberBytes = 3 * ChunkFormat::kHeaderSize + sizeof(int[3]) + 4;
// Bytes 0..11: the parameter chunk's header and its head chunk's.
constexpr BYTE kOneNumberStart[12] = {
    kParamChunk, 0, kOneNumberBytes - ChunkFormat::kHeaderSize, 0, 0, 0x80, kParamHeadChunk, 0, sizeof(int[3]), 0, 0, 0};
// Bytes 20..29: the head's count, then the numbers chunk's header.
constexpr std::size_t kOneNumberCountAt = ChunkFormat::kHeaderSize * 2 + sizeof(int[2]);
constexpr BYTE kOneNumberCount[10] = {1, 0, 0, 0, kNumbersChunk, 0, 4, 0, 0, 0};
static_assert(kOneNumberBytes - ChunkFormat::kHeaderSize < 0x100 &&
              kOneNumberCountAt + sizeof kOneNumberCount == kOneNumberBytes - 4);

// The single (no table) types of the float family, and of the float and int
// families, as bits: a parameter read asks them of each number, where the
// families' comparisons one by one cost more than the number.
constexpr std::uint64_t TypeMask(bool (*of)(ParamType2)) {
  std::uint64_t mask = 0;
  for (ParamType2 t = 0; t < 64; ++t)
    if (of(t)) mask |= std::uint64_t{1} << t;
  return mask;
}
constexpr std::uint64_t kSingleFloatTypes = TypeMask(IsFloatFamilyType);
constexpr std::uint64_t kSingleNumberTypes = TypeMask(IsFloatControlledType);
bool InMask(std::uint64_t mask, ParamType2 t) { return static_cast<unsigned>(t) < 64 && (mask >> t & 1); }

struct OneNumber {
  int id;
  int type;
  const BYTE* number; // four bytes
};

bool NextOneNumber(const LentChunks& chunks, OneNumber& one) {
  const std::span<const BYTE> ahead = chunks.Ahead();
  if (ahead.size() < kOneNumberBytes) return false;
  const BYTE* at = ahead.data();
  if (std::memcmp(at, kOneNumberStart, sizeof kOneNumberStart) != 0 ||
      std::memcmp(at + kOneNumberCountAt, kOneNumberCount, sizeof kOneNumberCount) != 0)
    return false;
  std::memcpy(&one.id, at + sizeof kOneNumberStart, sizeof one.id);
  std::memcpy(&one.type, at + sizeof kOneNumberStart + sizeof(int), sizeof one.type);
  one.number = at + kOneNumberBytes - 4;
  return true;
}

// The definition of id among a block's definitions, or null: walked here,
// where it inlines, as every parameter read asks it.
const ParamDef* FindDef(std::span<const ParamDef> defs, ParamID id) {
  for (const ParamDef& def : defs)
    if (def.ID == id) return &def;
  return nullptr;
}

// A usual parameter into saved, as ReadSavedParam reads it.
void SaveUsualParam(const UsualParam& usual, SavedParam& saved) {
  if (usual.numbers) {
    const std::size_t count = static_cast<std::size_t>(usual.count);
    saved.haveNumbers = true;
    saved.Grow(count);
    ReadAhead in{usual.numbers, usual.numbersEnd};
    for (std::size_t k = 0; k < count; ++k) PackedEntry(&in, Unpacker(), usual.type, saved[k]);
  }
  saved.id = usual.id;
  saved.type = usual.type;
  saved.count = usual.count;
}

} // namespace

IOResult ParamBlock2::Load(ILoad* iload) {
  // The block's definitions, once it has its description.
  std::span<const ParamDef> defs = Defs();
  // Most parameters are one number of a type that is no table: such a one
  // goes straight into the block's own entry, set as takeSaved sets it from
  // a fresh entry that holds the number alone.
  const auto storeNumber = [&](int id, ParamType2 type, const BYTE* number) {
    // A parameter whose definition changed type since is left at its default.
    const ParamDef* def = FindDef(defs, static_cast<ParamID>(id));
    if (!def || def->type != type) return;
    PBEntry& e = values_[static_cast<std::size_t>(def - defs.data())][0];
    if (InMask(kSingleFloatTypes, type)) {
      float f;
      std::memcpy(&f, number, sizeof f);
      e.f = f;
      e.i = TruncToInt(f);
    } else {
      int i;
      std::memcpy(&i, number, sizeof i);
      e.f = static_cast<float>(i);
      e.i = i;
    }
    e.p = Point3();
    if (e.HasWide()) e.CopyWideFrom(PBEntry());
  };
  // The first header names the block's description: the class that owns
  // it and its id.
  const auto takeHeader = [&](ULONG sclass, ULONG a, ULONG b, int blockId) {
    if (desc_) return;
    ClassDesc2* cd = GetClassDirectory().FindClass2(sclass, Class_ID(a, b));
    ParamBlockDesc2* found = cd ? cd->GetParamBlockDescByID(static_cast<BlockID>(blockId)) : nullptr;
    if (found) {
      Describe(found);
      defs = Defs();
    } else {
      GetHostLog().Warning(WStr(FormatWide(
          L"Scene file \"%s\": parameter block %d of class (0x%08X, 0x%08X) 0x%08X has no description; its values "
          L"are skipped",
          iload->FileName(), blockId, a, b, sclass)));
    }
  };
  // A header held whole, when the stream lends it.
  const auto takeLentHeader = [&](LentChunks& chunks) {
    LentChunk chunk;
    if (chunks.Next(chunk) && chunk.id == kHeaderChunk && !chunk.holdsChunks && chunk.Length() >= 4 * sizeof(ULONG)) {
      ULONG header[4];
      std::memcpy(header, chunk.from, sizeof header);
      takeHeader(header[0], header[1], header[2], static_cast<int>(header[3]));
      chunks.Take(chunk);
    }
  };
  // The lent parameters ahead that hold one number each.
  const auto takeOneNumbers = [&](LentChunks& chunks) {
    OneNumber one;
    while (desc_ && NextOneNumber(chunks, one) && InMask(kSingleNumberTypes, one.type)) {
      chunks.TakeBytes(kOneNumberBytes);
      storeNumber(one.id, one.type, one.number);
    }
  };
  {
    // Most blocks are a header and such parameters alone.
    LentChunks chunks(iload);
    takeLentHeader(chunks);
    takeOneNumbers(chunks);
    if (chunks.TookAll()) return IO_OK;
  }
  // Anything else is read here, from where that stopped.
  IOResult res;
  // The reference slots the file can hold, which the saved counts of
  // reference parameters share.
  std::size_t slotsLeft = iload->FileLength() / 4;
  SavedParam saved;
  // A parameter read from the file into the block's own values.
  const auto takeSaved = [&]() -> IOResult {
    std::size_t saveCount = saved.Size();
    if (!HeldInChunk(saved.type)) {
      saveCount = static_cast<std::size_t>(saved.count);
      if (saveCount > slotsLeft) return IO_ERROR;
      slotsLeft -= saveCount;
    }
    // A parameter whose definition changed type since is left at its default.
    const ParamDef* found = FindDef(defs, static_cast<ParamID>(saved.id));
    if (found && found->type == saved.type) {
      const ParamDef& def = *found;
      const int index = static_cast<int>(found - defs.data());
      if (IsTabParamType(def.type)) values_.Table(static_cast<std::size_t>(index)).assign(saveCount, DefaultEntry(index));
      const std::span<PBEntry> entries = values_[static_cast<std::size_t>(index)];
      const std::size_t n = std::min(entries.size(), saved.Size());
      for (std::size_t k = 0; k < n; ++k) {
        PBEntry& e = entries[k];
        const PBEntry& s = saved[k];
        if (IsTextType(def.type)) e.SetText(s.Text());
        else if (BaseParamType(def.type) == TYPE_BITMAP) e.CopyWideFrom(s);
        else if (saved.haveNumbers) {
          if (IsFloatType(def.type)) {
            e.f = s.f;
            e.i = TruncToInt(s.f);
          } else {
            e.f = static_cast<float>(s.i);
            e.i = s.i;
          }
          e.p = s.p;
          e.CopyWideFrom(s);
        }
        if (e.HasWide()) values_.NoteWide();
      }
    }
    return IO_OK;
  };
  // storeNumber for a usual parameter that is such a number. Answers false
  // for any other parameter, which it leaves untouched.
  const auto takeNumber = [&](const UsualParam& usual) {
    if (usual.count != 1 || !usual.numbers || !InMask(kSingleNumberTypes, usual.type)) return false;
    storeNumber(usual.id, usual.type, usual.numbers);
    return true;
  };
  for (;;) {
    {
      // A header held whole, then the usual parameter chunks, a few small
      // chunks each, taken apart in one step where the stream lends their
      // bytes.
      LentChunks chunks(iload);
      takeLentHeader(chunks);
      while (desc_) {
        takeOneNumbers(chunks);
        UsualParam usual;
        if (!NextUsualParam(chunks, usual)) break;
        chunks.Take(usual.chunk);
        if (takeNumber(usual)) continue;
        saved.Clear();
        SaveUsualParam(usual, saved);
        res = takeSaved();
        if (res != IO_OK) return res;
      }
      // Every chunk of the block taken: no open is left to say it ended.
      if (chunks.TookAll()) return IO_OK;
    }
    if ((res = iload->OpenChunk()) != IO_OK) break;
    const USHORT id = iload->CurChunkID();
    if (id == kHeaderChunk) {
      ULONG sclass = 0, a = 0, b = 0;
      int blockId = -1;
      if (iload->CurChunkLength() >= 4 * sizeof(ULONG)) {
        // A whole header is read in one go; a short one value by value, so
        // that the read that fails is the one it always was.
        ULONG header[4] = {};
        res = ReadValue(iload, header);
        sclass = header[0];
        a = header[1];
        b = header[2];
        blockId = static_cast<int>(header[3]);
      } else {
        res = ReadValue(iload, sclass);
        if (res == IO_OK) res = ReadValue(iload, a);
        if (res == IO_OK) res = ReadValue(iload, b);
        if (res == IO_OK) res = ReadValue(iload, blockId);
      }
      if (res != IO_OK) return res;
      takeHeader(sclass, a, b, blockId);
    } else if (id == kParamChunk && desc_) {
      saved.Clear();
      res = ReadSavedParam(iload, saved);
      if (res != IO_OK) return res;
      res = takeSaved();
      if (res != IO_OK) return res;
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

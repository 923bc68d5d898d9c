// The chunks of a node's properties.
#include "NodeProperties.h"

#include "io/ChunkFormat.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "io/LentChunks.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The longest encoding of a value: a scale value (point and quaternion).
constexpr std::size_t kMaxValueBytes = 7 * sizeof(float);

// One value's bytes, encoded on the stack: a scene save encodes some twenty
// values per node.
struct Encoded {
  BYTE bytes[kMaxValueBytes];
  std::size_t size = 0;
};

template <class T>
void Raw(Encoded& out, const T& v) {
  static_assert(sizeof(T) <= kMaxValueBytes);
  std::memcpy(out.bytes + out.size, &v, sizeof(T));
  out.size += sizeof(T);
}

template <class T>
bool Raw(const BYTE*& in, const BYTE* end, T& v) {
  if (end - in < static_cast<std::ptrdiff_t>(sizeof(T))) return false;
  std::memcpy(&v, in, sizeof(T));
  in += sizeof(T);
  return true;
}

// Encodings: numbers as they lie in memory (little-endian), bools as one
// byte, points and quaternions as their floats in x, y, z(, w) order.
void Encode(Encoded& out, bool v) { Raw(out, static_cast<BYTE>(v ? 1 : 0)); }
void Encode(Encoded& out, BYTE v) { Raw(out, v); }
void Encode(Encoded& out, short v) { Raw(out, v); }
void Encode(Encoded& out, WORD v) { Raw(out, v); }
void Encode(Encoded& out, int v) { Raw(out, v); }
void Encode(Encoded& out, DWORD v) { Raw(out, v); }
void Encode(Encoded& out, float v) { Raw(out, v); }
void Encode(Encoded& out, const Point3& p) {
  Encode(out, p.x);
  Encode(out, p.y);
  Encode(out, p.z);
}
void Encode(Encoded& out, const Quat& q) {
  Encode(out, q.x);
  Encode(out, q.y);
  Encode(out, q.z);
  Encode(out, q.w);
}
void Encode(Encoded& out, const ScaleValue& sv) {
  Encode(out, sv.s);
  Encode(out, sv.q);
}
void Encode(Encoded& out, const RotationValue& rv) {
  for (int i = 0; i < 4; ++i) Encode(out, rv[i]);
  Encode(out, rv.Flag());
}
void Encode(Encoded& out, const std::array<float, 5>& a) {
  for (float f : a) Encode(out, f);
}

bool Decode(const BYTE*& in, const BYTE* end, bool& v) {
  BYTE b = 0;
  if (!Raw(in, end, b)) return false;
  v = b != 0;
  return true;
}
template <class T>
  requires std::is_arithmetic_v<T>
bool Decode(const BYTE*& in, const BYTE* end, T& v) {
  return Raw(in, end, v);
}
bool Decode(const BYTE*& in, const BYTE* end, Point3& p) {
  return Decode(in, end, p.x) && Decode(in, end, p.y) && Decode(in, end, p.z);
}
bool Decode(const BYTE*& in, const BYTE* end, Quat& q) {
  return Decode(in, end, q.x) && Decode(in, end, q.y) && Decode(in, end, q.z) && Decode(in, end, q.w);
}
bool Decode(const BYTE*& in, const BYTE* end, ScaleValue& sv) { return Decode(in, end, sv.s) && Decode(in, end, sv.q); }
bool Decode(const BYTE*& in, const BYTE* end, RotationValue& rv) {
  float v[4] = {};
  short order = 0;
  for (float& f : v)
    if (!Decode(in, end, f)) return false;
  if (!Decode(in, end, order)) return false;
  rv = order == RotationValue::kQuat ? RotationValue(Quat(v[0], v[1], v[2], v[3]))
                                     : RotationValue(Point3(v[0], v[1], v[2]), order);
  return true;
}
bool Decode(const BYTE*& in, const BYTE* end, std::array<float, 5>& a) {
  for (float& f : a)
    if (!Decode(in, end, f)) return false;
  return true;
}

// The chunk ids of every value but the user properties, in the order a
// save writes them.
constexpr USHORT kValueIds[] = {0x0110, 0x0111, 0x0112, 0x0113, 0x0114, 0x0115, 0x0120, 0x0121, 0x0122,
                                0x0123, 0x0124, 0x0130, 0x0131, 0x0132, 0x0140, 0x0141, 0x0142, 0x0150,
                                0x0160, 0x0161, 0x0162, 0x0170, 0x0171, 0x0172, 0x0180};

// Hands visit the value that chunk id holds; false for an id that holds
// none. A switch, so that a load finds each of a node's some twenty values
// at once; inline always, so that a save, which names each id as a
// constant, finds its value with no switch at all.
template <class Props, class Visit>
[[gnu::always_inline]] inline bool VisitValue(Props& p, USHORT id, Visit&& visit) {
  switch (id) {
  case 0x0110: visit(p.wireColor); return true;
  case 0x0111: visit(p.hidden); return true;
  case 0x0112: visit(p.frozen); return true;
  case 0x0113: visit(p.display); return true;
  case 0x0114: visit(p.vertexColorType); return true;
  case 0x0115: visit(p.vertexColorMapChannel); return true;
  case 0x0120: visit(p.render); return true;
  case 0x0121: visit(p.motionBlur); return true;
  case 0x0122: visit(p.gBufferChannel); return true;
  case 0x0123: visit(p.visibility); return true;
  case 0x0124: visit(p.imageBlurMultiplier); return true;
  case 0x0130: visit(p.giSwitches); return true;
  case 0x0131: visit(p.giRefineSteps); return true;
  case 0x0132: visit(p.giValues); return true;
  case 0x0140: visit(p.bone); return true;
  case 0x0141: visit(p.boneScaleType); return true;
  case 0x0142: visit(p.boneAxis); return true;
  case 0x0150: visit(p.tmLocks); return true;
  case 0x0160: visit(p.offsetPos); return true;
  case 0x0161: visit(p.offsetRot); return true;
  case 0x0162: visit(p.offsetScale); return true;
  case 0x0170: visit(p.skinPos); return true;
  case 0x0171: visit(p.skinRot); return true;
  case 0x0172: visit(p.skinScale); return true;
  case 0x0180: visit(p.group); return true;
  default: return false;
  }
}

constexpr USHORT kUserPropsChunk = 0x0190;

// A chunk longer than any value: read whole, as a value's chunk is, and
// refused. Out of line, so that the read of a value needs no heap.
[[gnu::noinline]] IOResult RefuseLongValue(ILoad* iload, ULONG length) {
  std::vector<BYTE> bytes(length);
  ULONG read = 0;
  const IOResult res = iload->Read(bytes.data(), length, &read);
  return res != IO_OK ? res : IO_ERROR;
}

// The open chunk as one value of v's type, the chunk closed once read.
template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
  BYTE bytes[kMaxValueBytes];
  ULONG length = 0;
  const IOResult res = iload->ReadChunk(bytes, kMaxValueBytes, &length);
  if (res != IO_OK) return res;
  if (length > kMaxValueBytes) return RefuseLongValue(iload, length);
  const BYTE* in = bytes;
  const BYTE* end = in + length;
  T value{};
  if (!Decode(in, end, value) || in != end) return IO_ERROR;
  v = value;
  return IO_OK;
}

// Every value's chunk laid out as the file holds it, all handed to the
// stream in one step (ISave::WriteChunks).
struct EncodedChunks {
  BYTE bytes[std::size(kValueIds) * (ChunkFormat::kHeaderSize + kMaxValueBytes)];
  std::size_t size = 0;
};

// The value chunk id holds, as its chunk.
template <USHORT id>
void EncodeValue(EncodedChunks& out, const NodeProperties& props) {
  VisitValue(props, id, [&](const auto& v) {
    Encoded encoded;
    Encode(encoded, v);
    BYTE* header = out.bytes + out.size;
    header[0] = static_cast<BYTE>(id);
    header[1] = static_cast<BYTE>(id >> 8);
    for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<BYTE>(encoded.size >> (8 * i));
    std::memcpy(header + ChunkFormat::kHeaderSize, encoded.bytes, encoded.size);
    out.size += ChunkFormat::kHeaderSize + encoded.size;
  });
}

// Every value in kValueIds' order, each id a constant.
template <std::size_t... I>
IOResult SaveValues(ISave* isave, const NodeProperties& props, std::index_sequence<I...>) {
  EncodedChunks chunks;
  (EncodeValue<kValueIds[I]>(chunks, props), ...);
  return isave->WriteChunks(chunks.bytes, static_cast<ULONG>(chunks.size));
}

// The value chunks as a save lays them out, kValueIds' order, each value
// whole: every header, and where each value starts. The same for every
// node: each value's encoding has one length. A header is kept as the bits
// it holds of the eight bytes from its start, the two after it left out (a
// value has a byte at least, and is followed by a header or is the group's
// four bytes): a node's check is one compare a header.
struct UsualLayout {
  static_assert(ChunkFormat::kHeaderSize == 6);
  std::uint64_t headers[std::size(kValueIds)];
  std::size_t headerAt[std::size(kValueIds)];
  std::size_t size = 0;
};

// The header bits of the eight bytes loaded as word.
std::uint64_t HeaderBits(std::uint64_t word) {
  constexpr int past = 8 * (sizeof word - ChunkFormat::kHeaderSize);
  return std::endian::native == std::endian::little ? word << past : word >> past;
}

const UsualLayout& Usual() {
  static const UsualLayout layout = [] {
    EncodedChunks chunks;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (EncodeValue<kValueIds[I]>(chunks, NodeProperties()), ...);
    }(std::make_index_sequence<std::size(kValueIds)>());
    UsualLayout usual;
    const BYTE* const from = chunks.bytes;
    LentChunk chunk;
    for (std::size_t k = 0; k < std::size(kValueIds); ++k) {
      const BYTE* const at = from + usual.size;
      chunk.ReadAt(at, from + chunks.size);
      std::uint64_t header = 0;
      std::memcpy(&header, at, ChunkFormat::kHeaderSize);
      usual.headers[k] = HeaderBits(header);
      usual.headerAt[k] = usual.size;
      usual.size = static_cast<std::size_t>(chunk.to - from);
    }
    return usual;
  }();
  return layout;
}

// The value of chunk id from its content at from, which holds it whole: the
// decode is given the bound of the longest value, which it never reaches.
template <USHORT id>
void DecodeUsualValue(const BYTE* from, NodeProperties& props) {
  VisitValue(props, id, [&](auto& v) {
    std::remove_reference_t<decltype(v)> value{};
    const BYTE* in = from;
    Decode(in, from + kMaxValueBytes, value);
    v = value;
  });
}

// Every value, when the chunks ahead begin with a save's run of them as
// Usual lays it out: then their headers are all that needs checking, and
// each value is read at its place with no switch on its id.
bool TakeUsualValues(LentChunks& chunks, NodeProperties& props) {
  const UsualLayout& usual = Usual();
  const std::span<const BYTE> ahead = chunks.Ahead();
  if (ahead.size() < usual.size) return false;
  const BYTE* const at = ahead.data();
  const auto sameHeader = [&](std::size_t k) {
    std::uint64_t word;
    std::memcpy(&word, at + usual.headerAt[k], sizeof word);
    return HeaderBits(word) == usual.headers[k];
  };
  // Unrolled: every node checks every header, nearly always all alike.
  const bool sameHeaders = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (sameHeader(I) && ...);
  }(std::make_index_sequence<std::size(kValueIds)>());
  if (!sameHeaders) return false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (DecodeUsualValue<kValueIds[I]>(at + usual.headerAt[I] + ChunkFormat::kHeaderSize, props), ...);
  }(std::make_index_sequence<std::size(kValueIds)>());
  chunks.TakeBytes(usual.size);
  return true;
}

} // namespace

IOResult SaveNodeProperties(ISave* isave, const NodeProperties& props) {
  IOResult res = SaveValues(isave, props, std::make_index_sequence<std::size(kValueIds)>());
  if (res != IO_OK) return res;
  if (props.userProps.isNull()) return res;
  isave->BeginChunk(kUserPropsChunk);
  res = isave->WriteWString(props.userProps.data());
  isave->EndChunk();
  return res;
}

bool LoadNodeValues(LentChunks& chunks, NodeProperties& props) {
  TakeUsualValues(chunks, props);
  LentChunk chunk;
  // Anything but a raw chunk that holds a value whole is left to the open
  // and read, which say what is wrong with it.
  while (chunks.Next(chunk) && !chunk.holdsChunks) {
    bool taken = false;
    VisitValue(props, chunk.id, [&](auto& v) {
      std::remove_reference_t<decltype(v)> value{};
      const BYTE* in = chunk.from;
      if (Decode(in, chunk.to, value) && in == chunk.to) {
        v = value;
        taken = true;
      }
    });
    if (!taken) return false;
    chunks.Take(chunk);
  }
  return chunks.TookAll();
}

IOResult LoadNodeProperty(ILoad* iload, USHORT id, NodeProperties& props, bool& known) {
  known = false;
  if (id == kUserPropsChunk) {
    known = true;
    wchar_t* text = nullptr;
    const IOResult res = iload->ReadWStringChunk(&text);
    if (res != IO_OK) return res;
    props.userProps = MSTR(text);
    return iload->CloseChunk();
  }
  IOResult res = IO_OK;
  known = VisitValue(props, id, [&](auto& v) { res = ReadValue(iload, v); });
  return res;
}

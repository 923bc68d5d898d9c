// The chunks of a node's properties.
#include "NodeProperties.h"

#include "io/ILoad.h"
#include "io/ISave.h"

#include <cstring>
#include <type_traits>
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

// Every value but the user properties, with its chunk id, until visit
// answers true.
template <class Props, class Visit>
void EachValue(Props& p, Visit&& visit) {
  visit(0x0110, p.wireColor) ||
      visit(0x0111, p.hidden) ||
      visit(0x0112, p.frozen) ||
      visit(0x0113, p.display) ||
      visit(0x0114, p.vertexColorType) ||
      visit(0x0115, p.vertexColorMapChannel) ||
      visit(0x0120, p.render) ||
      visit(0x0121, p.motionBlur) ||
      visit(0x0122, p.gBufferChannel) ||
      visit(0x0123, p.visibility) ||
      visit(0x0124, p.imageBlurMultiplier) ||
      visit(0x0130, p.giSwitches) ||
      visit(0x0131, p.giRefineSteps) ||
      visit(0x0132, p.giValues) ||
      visit(0x0140, p.bone) ||
      visit(0x0141, p.boneScaleType) ||
      visit(0x0142, p.boneAxis) ||
      visit(0x0150, p.tmLocks) ||
      visit(0x0160, p.offsetPos) ||
      visit(0x0161, p.offsetRot) ||
      visit(0x0162, p.offsetScale) ||
      visit(0x0170, p.skinPos) ||
      visit(0x0171, p.skinRot) ||
      visit(0x0172, p.skinScale) ||
      visit(0x0180, p.group);
}

constexpr USHORT kUserPropsChunk = 0x0190;

// The open chunk as one value of v's type.
template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
  // A node reads some twenty of these: a chunk of a length a value can have
  // is read on the stack; only a broken file's longer one is read whole on
  // the heap, so that the reader still reports it as before.
  BYTE small[kMaxValueBytes];
  std::vector<BYTE> large;
  const ULONG length = iload->CurChunkLength();
  BYTE* bytes = small;
  if (length > sizeof small) {
    large.resize(length);
    bytes = large.data();
  }
  ULONG read = 0;
  const IOResult res = iload->Read(bytes, length, &read);
  if (res != IO_OK) return res;
  const BYTE* in = bytes;
  const BYTE* end = in + length;
  T value{};
  if (!Decode(in, end, value) || in != end) return IO_ERROR;
  v = value;
  return IO_OK;
}

} // namespace

IOResult SaveNodeProperties(ISave* isave, const NodeProperties& props) {
  IOResult res = IO_OK;
  EachValue(props, [&](USHORT id, const auto& v) {
    Encoded encoded;
    Encode(encoded, v);
    isave->BeginChunk(id);
    ULONG written = 0;
    res = isave->Write(encoded.bytes, static_cast<ULONG>(encoded.size), &written);
    isave->EndChunk();
    return res != IO_OK;
  });
  if (res != IO_OK || props.userProps.str().empty()) return res;
  isave->BeginChunk(kUserPropsChunk);
  res = isave->WriteWString(props.userProps.data());
  isave->EndChunk();
  return res;
}

IOResult LoadNodeProperty(ILoad* iload, NodeProperties& props, bool& known) {
  const USHORT id = iload->CurChunkID();
  known = false;
  if (id == kUserPropsChunk) {
    known = true;
    wchar_t* text = nullptr;
    const IOResult res = iload->ReadWStringChunk(&text);
    if (res == IO_OK) props.userProps = MSTR(text);
    return res;
  }
  IOResult res = IO_OK;
  EachValue(props, [&](USHORT valueId, auto& v) {
    if (valueId != id) return false;
    known = true;
    res = ReadValue(iload, v);
    return true;
  });
  return res;
}

/*
 * Stores, interpolates, edits and saves key-framed values through one template that leaves the
 * arithmetic to its traits. Edits build a complete new State from Snapshot and hand it to Change,
 * which drops changes that alter nothing, puts an undo record while the hold is on, and calls
 * PutState to store and notify. Undo and redo come back through PutState too. ValueAt is the one
 * place a value is worked out, and both GetValue and SetValue start from it. Saving and loading
 * have a short path for controllers without keys, and the descriptors at the end register each
 * kind.
 */
#include "KeyControl.h"

#include "AnimateMode.h"
#include "DefaultControllers.h"
#include "RotationMath.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "io/LentChunks.h"
#include "plugins/ClassDirectory.h"
#include "scene/Interface.h"
#include "undo/Hold.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// Values are written as they lie in memory (floats only), which is the
// file's little-endian layout on the hosts we build for.
static_assert(std::endian::native == std::endian::little);
// Save, Load and the byte comparison copy these types raw, so padding or a changed member would
// alter the file layout.
static_assert(sizeof(Point3) == 12 && sizeof(Quat) == 16 && sizeof(ScaleValue) == 28);

namespace {

constexpr USHORT kConstantChunk = 0x0100;
constexpr USHORT kKeysChunk = 0x0110;

// A controller without keys as the writer lays it: the constant's chunk of
// valueBytes, then the keys chunk holding a count of none. Both headers and
// the count are known bytes, compared as such.
struct NoKeysLayout {
  // The constant's header, and the keys chunk's header with its count.
  std::array<BYTE, ChunkFormat::kHeaderSize> constantHeader;
  std::array<BYTE, ChunkFormat::kHeaderSize + sizeof(int)> noKeys;

  static constexpr std::size_t Bytes(std::size_t valueBytes) {
    // With six-byte headers a float controller comes to 6 + 4 + 6 + 4 = 20 bytes.
    return ChunkFormat::kHeaderSize + valueBytes + ChunkFormat::kHeaderSize + sizeof(int);
  }
  static constexpr NoKeysLayout Of(std::size_t valueBytes) {
    // A header is the id, low byte first, then a four-byte length. For a float the arrays are 00
    // 01 04 00 00 00 and 10 01 04 00 00 00 followed by four zero bytes of count. Only the lowest
    // length byte is filled from valueBytes, so a value must stay under 256 bytes.
    return {{kConstantChunk & 0xff, kConstantChunk >> 8, static_cast<BYTE>(valueBytes), 0, 0, 0},
            {kKeysChunk & 0xff, kKeysChunk >> 8, sizeof(int), 0, 0, 0, 0, 0, 0, 0}};
  }
};

template <class Traits>
class KeyControlRestore : public RestoreObj {
public:
  using Ctrl = KeyControl<Traits>;
  // Takes the controller's handle instead of its pointer, because the record can outlive the
  // controller; Live then finds nothing and both directions do nothing.
  KeyControlRestore(Ctrl* ctrl, typename Ctrl::State before)
      : ctrl_(Animatable::GetHandleByAnim(ctrl)), undo_(std::move(before)) {}

  void Restore(int isUndo) override {
    Ctrl* ctrl = Live();
    if (!ctrl) return;
    // The state to redo is taken only now, just before it is overwritten, and only for a real
    // undo. PutState, not Change, puts the old state back, so no new undo record is made.
    if (isUndo) redo_ = ctrl->Snapshot();
    ctrl->PutState(undo_);
  }
  void Redo() override {
    if (Ctrl* ctrl = Live()) ctrl->PutState(redo_);
  }
  int Size() override {
    return static_cast<int>(sizeof(*this) + (undo_.keys.size() + redo_.keys.size()) * sizeof(typename Ctrl::Key));
  }
  MSTR Description() override { return MSTR(L"Key controller value"); }

private:
  Ctrl* Live() const { return dynamic_cast<Ctrl*>(Animatable::GetAnimByHandle(ctrl_)); }

  AnimHandle ctrl_;
  typename Ctrl::State undo_;
  typename Ctrl::State redo_;
};

} // namespace

Quat RotationKeyTraits::Interpolate(const Value& a, const Value& b, float u) { return Slerp(a, b, u); }
Quat RotationKeyTraits::Compose(const Value& own, const Value& incoming) { return (incoming * own).Normalize(); }
// Turns the key by the rotation that leads from from to to. A key equal to from therefore lands on
// to.
Quat RotationKeyTraits::Offset(const Value& key, const Value& from, const Value& to) {
  return ((to * Conjugate(from)) * key).Normalize();
}

Quat RotationKeyTraits::Weighted(const Value& v, float w) { return Slerp(Quat(), v, w); }

ScaleValue ScaleKeyTraits::Weighted(const Value& v, float w) {
  // Scales the distance from 1 instead of the factor itself, so weight 0 means no scaling: a
  // factor of 3 at weight 0.5 gives 1 + 2 * 0.5 = 2.
  return ScaleValue(Point3(1.0f, 1.0f, 1.0f) + (v.s - Point3(1.0f, 1.0f, 1.0f)) * w, v.q);
}

ScaleValue ScaleKeyTraits::Interpolate(const Value& a, const Value& b, float u) {
  return ScaleValue(a.s + (b.s - a.s) * u, Slerp(a.q, b.q, u));
}
ScaleValue ScaleKeyTraits::Compose(const Value& own, const Value& incoming) {
  return ScaleValue(Point3(own.s.x * incoming.s.x, own.s.y * incoming.s.y, own.s.z * incoming.s.z), own.q);
}
ScaleValue ScaleKeyTraits::Offset(const Value& key, const Value& from, const Value& to) {
  Point3 s;
  // Keys change by ratio, axis by axis: a key of 2 with from 4 and to 6 becomes 3. A from of 0 has
  // no ratio, so the key takes the new factor outright.
  for (int i = 0; i < 3; ++i) s[i] = from.s[i] != 0 ? key.s[i] * (to.s[i] / from.s[i]) : to.s[i];
  return ScaleValue(s, to.q);
}

template <class Traits>
KeyControl<Traits>::KeyControl(const KeyControlKind& kind) : kind_(&kind), constant_(Traits::Neutral()) {}

template <class Traits>
void KeyControl<Traits>::GetClassName(MSTR& s, bool /*localized*/) {
  s = kind_->name;
}

template <class Traits>
typename KeyControl<Traits>::Value KeyControl<Traits>::ValueAt(TimeValue t) const {
  // PutKeys never keeps an empty list, so a list that exists has a front and a back.
  if (!keys_) return constant_;
  const std::vector<Key>& keys = *keys_;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two returns above leave t strictly between the first and last key, so next is neither
  // begin nor end and prev exists. With keys at 0 and 100, t = 25 gives u = 0.25.
  auto next = std::find_if(keys.begin(), keys.end(), [t](const Key& k) { return k.time >= t; });
  auto prev = next - 1;
  if (next->time == t) return next->value;
  const float u = static_cast<float>(t - prev->time) / static_cast<float>(next->time - prev->time);
  return Traits::Interpolate(prev->value, next->value, u);
}

template <class Traits>
void KeyControl<Traits>::PutState(const State& s) {
  constant_ = s.constant;
  PutKeys(s.keys);
  // A value change goes out with part id 0, which a transform controller
  // passes on unchanged.
  NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

template <class Traits>
void KeyControl<Traits>::Change(const State& next) {
  const State before = Snapshot();
  // Setting what is already there leaves no undo record and sends no message.
  if (before == next) return;
  if (theHold.Holding()) theHold.Put(new KeyControlRestore<Traits>(this, before));
  PutState(next);
}

template <class Traits>
void KeyControl<Traits>::SetKey(TimeValue t, const Value& v) {
  State next = Snapshot();
  // Finds the first key at or after t, which is also where a new key keeps the times in order:
  // with keys at 0, 10 and 20, a key for 15 goes in before 20.
  auto at = std::find_if(next.keys.begin(), next.keys.end(), [t](const Key& k) { return k.time >= t; });
  if (at != next.keys.end() && at->time == t) at->value = v;
  else next.keys.insert(at, Key{t, v});
  Change(next);
}

template <class Traits>
void KeyControl<Traits>::DeleteKey(int i) {
  if (i < 0 || i >= NumKeys()) return;
  State next = Snapshot();
  // The constant may be out of date while keys exist. Taking over the last key's value keeps the
  // controller at what it showed: with constant 1 and a single key of 5, deleting the key leaves
  // 5.
  if (next.keys.size() == 1) next.constant = next.keys.front().value;
  next.keys.erase(next.keys.begin() + i);
  Change(next);
}

template <class Traits>
void KeyControl<Traits>::Copy(Control* from) {
  if (!from || from == this || from->SuperClassID() != SuperClassID()) return;
  // The C++ type alone is not enough, since Linear_Position and Position_XYZ share it. Between
  // those two only the value at the scene's time is copied, by the path below. The superclass
  // check above ensures that from writes the kind of value v can hold.
  if (auto* same = dynamic_cast<KeyControl<Traits>*>(from); same && same->kind_ == kind_) {
    Change(same->Snapshot());
    return;
  }
  Value v = Traits::Neutral();
  Interval valid = FOREVER;
  from->GetValue(GetCOREInterface()->GetTime(), &v, valid, CTRL_ABSOLUTE);
  Change(State{v, {}});
}

template <class Traits>
void KeyControl<Traits>::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Value& out = *static_cast<Value*>(val);
  // Worked out before out is written, because for CTRL_RELATIVE out still holds the incoming value
  // that Compose needs.
  const Value own = ValueAt(t);
  out = method == CTRL_RELATIVE ? Traits::Compose(own, out) : own;
  // A constant holds for all times, so valid is left as it came.
  if (!keys_) return;
  const std::vector<Key>& keys = *keys_;
  Interval holds;
  // With keys at 0 and 100, a read at -5 is good up to 0 and one at 200 from 100 on, while a read
  // at 50 is good for that time only. Intersecting keeps limits already set by other controllers
  // in the chain.
  if (t <= keys.front().time) holds.Set(TIME_NegInfinity, keys.front().time);
  else if (t >= keys.back().time) holds.Set(keys.back().time, TIME_PosInfinity);
  else holds.Set(t, t);
  valid &= holds;
}

template <class Traits>
void KeyControl<Traits>::SetValue(TimeValue t, void* val, int /*commit*/, GetSetMethod method) {
  const Value in = *static_cast<const Value*>(val);
  const Value current = ValueAt(t);
  const Value target = method == CTRL_RELATIVE ? Traits::Compose(current, in) : in;
  State next = Snapshot();
  auto at = std::find_if(next.keys.begin(), next.keys.end(), [t](const Key& k) { return k.time >= t; });
  const bool keyAtT = at != next.keys.end() && at->time == t;
  // The first key away from time 0 brings one at 0 with the old constant: from constant 2, setting
  // 10 at 100 gives keys 2 and 10, and a float reads 6 at 50. At time 0 a single key is enough.
  if (Animating()) {
    if (keyAtT) at->value = target;
    else if (next.keys.empty() && t != 0) next.keys = {Key{0, constant_}, Key{t, target}};
    else next.keys.insert(at, Key{t, target});
  } else if (next.keys.empty()) {
    next.constant = target;
  } else if (keyAtT) {
    at->value = target;
  } else {
    // Every key moves by the change seen at t, which keeps the animation's shape. Scale keys of 2
    // and 4 read 3 halfway; setting 6 there doubles them to 4 and 8.
    for (Key& k : next.keys) k.value = Traits::Offset(k.value, current, target);
  }
  Change(next);
}

template <class Traits>
RefResult KeyControl<Traits>::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

template <class Traits>
ReferenceTarget* KeyControl<Traits>::Clone(RemapDir& remap) {
  auto* copy = new KeyControl<Traits>(*kind_);
  copy->constant_ = constant_;
  // The fields are filled directly, not through Change, so making a copy puts no undo record and
  // sends no message.
  copy->PutKeys(Keys());
  BaseClone(this, copy, remap);
  return copy;
}

template <class Traits>
IOResult KeyControl<Traits>::Save(ISave* isave) {
  const int count = NumKeys();
  if (!keys_) {
    // Most controllers hold no keys: the constant and the count laid out
    // as the load compares them, and handed over in one step.
    static constexpr NoKeysLayout kNoKeys = NoKeysLayout::Of(sizeof(Value));
    static_assert(sizeof constant_ == sizeof(Value));
    // This must stay byte for byte what the keyed path below would write for a count of 0, as
    // LoadUsualChunks compares against the same layout.
    BYTE laidOut[NoKeysLayout::Bytes(sizeof(Value))];
    BYTE* at = laidOut;
    std::memcpy(at, kNoKeys.constantHeader.data(), kNoKeys.constantHeader.size());
    at += kNoKeys.constantHeader.size();
    std::memcpy(at, &constant_, sizeof constant_);
    at += sizeof constant_;
    std::memcpy(at, kNoKeys.noKeys.data(), ChunkFormat::kHeaderSize);
    std::memcpy(at + ChunkFormat::kHeaderSize, &count, sizeof count);
    return isave->WriteChunks(laidOut, sizeof laidOut);
  }
  ULONG nb = 0;
  IOResult res = isave->WriteChunk(kConstantChunk, &constant_, sizeof constant_);
  if (res != IO_OK) return res;
  isave->BeginChunk(kKeysChunk);
  res = isave->Write(&count, sizeof count, &nb);
  // Time and value are written one by one, so padding inside Key stays out of the file. After a
  // failed write the rest are skipped, but the chunk is still ended.
  for (const Key& k : *keys_) {
    if (res == IO_OK) res = isave->Write(&k.time, sizeof k.time, &nb);
    if (res == IO_OK) res = isave->Write(&k.value, sizeof k.value, &nb);
  }
  isave->EndChunk();
  return res;
}

// On false, the chunks accepted so far are already applied and taken, and the one that stopped the
// loop is left for Load to open.
template <class Traits>
bool KeyControl<Traits>::LoadUsualChunks(ILoad* iload) {
  // The constant and a count of no keys, where the stream lends their
  // bytes; anything else is left to the open and read below.
  LentChunks chunks(iload);
  static_assert(sizeof(Value) < 0x100);
  static constexpr NoKeysLayout kNoKeys = NoKeysLayout::Of(sizeof(Value));
  const std::span<const BYTE> ahead = chunks.Ahead();
  // The size must match exactly, so a run with any further chunk goes to the loop below.
  if (ahead.size() == NoKeysLayout::Bytes(sizeof(Value)) &&
      std::memcmp(ahead.data(), kNoKeys.constantHeader.data(), kNoKeys.constantHeader.size()) == 0 &&
      std::memcmp(ahead.data() + ChunkFormat::kHeaderSize + sizeof(Value), kNoKeys.noKeys.data(),
                  kNoKeys.noKeys.size()) == 0) {
    // The usual controller: its two chunks taken as one run of bytes.
    Value v = Traits::Neutral();
    std::memcpy(&v, ahead.data() + ChunkFormat::kHeaderSize, sizeof v);
    constant_ = v;
    keys_.reset();
    chunks.TakeBytes(ahead.size());
    return true;
  }
  LentChunk chunk;
  while (chunks.Next(chunk) && !chunk.holdsChunks) {
    if (chunk.id == kConstantChunk && chunk.Length() >= sizeof(Value)) {
      Value v = Traits::Neutral();
      std::memcpy(&v, chunk.from, sizeof v);
      constant_ = v;
    } else if (chunk.id == kKeysChunk && chunk.Length() >= sizeof(int)) {
      int count = 0;
      std::memcpy(&count, chunk.from, sizeof count);
      // A list with keys is not read here; the chunk is left untaken so that Load checks it key by
      // key.
      if (count != 0) return false;
      keys_.reset();
    } else {
      return false;
    }
    chunks.Take(chunk);
  }
  return chunks.TookAll();
}

template <class Traits>
IOResult KeyControl<Traits>::Load(ILoad* iload) {
  IOResult res;
  ULONG nb = 0;
  for (;;) {
    // Tried again on each round, so usual chunks that follow one read the long way can still be
    // taken in one step.
    if (LoadUsualChunks(iload)) return IO_OK;
    if ((res = iload->OpenChunk()) != IO_OK) break;
    if (iload->CurChunkID() == kConstantChunk) {
      Value v = Traits::Neutral();
      res = iload->Read(&v, sizeof v, &nb);
      if (res != IO_OK) return res;
      constant_ = v;
    } else if (iload->CurChunkID() == kKeysChunk) {
      int count = 0;
      res = iload->Read(&count, sizeof count, &nb);
      if (res == IO_OK && count < 0) res = IO_ERROR;
      std::vector<Key> keys;
      for (int i = 0; i < count && res == IO_OK; ++i) {
        Key k{0, Traits::Neutral()};
        res = iload->Read(&k.time, sizeof k.time, &nb);
        if (res == IO_OK) res = iload->Read(&k.value, sizeof k.value, &nb);
        // Times must rise strictly, as the searches for the first key at or after t rely on it: 0,
        // 10, 10 is refused. The list is built aside, so a failed read leaves the old keys in
        // place.
        if (res == IO_OK && !keys.empty() && k.time <= keys.back().time) res = IO_ERROR;
        keys.push_back(k);
      }
      if (res != IO_OK) return res;
      PutKeys(std::move(keys));
    }
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// The header declares these instantiations extern and the member bodies are in this file, so a new
// value type needs its line here as well as there.
template class KeyControl<FloatKeyTraits>;
template class KeyControl<Point3KeyTraits>;
template class KeyControl<RotationKeyTraits>;
template class KeyControl<ScaleKeyTraits>;

FloatKeyControl* NewLinearFloat() { return new FloatKeyControl(LINEAR_FLOAT_KIND); }
Point3KeyControl* NewLinearPoint3() { return new Point3KeyControl(LINEAR_POINT3_KIND); }
Point3KeyControl* NewLinearPosition() { return new Point3KeyControl(LINEAR_POSITION_KIND); }
RotationKeyControl* NewLinearRotation() { return new RotationKeyControl(LINEAR_ROTATION_KIND); }
ScaleKeyControl* NewLinearScale() { return new ScaleKeyControl(LINEAR_SCALE_KIND); }

Control* NewDefaultFloatController() { return NewLinearFloat(); }
Control* NewDefaultPoint3Controller() { return NewLinearPoint3(); }

namespace {

// One descriptor per key controller class; the host's classes are in the
// class directory from the moment the library is loaded.
class KeyControlClassDesc : public ClassDesc2 {
public:
  using Factory = Control* (*)();
  // Only a reference to the kind is kept, so the kind must outlive the descriptor; the constants
  // in the header do.
  KeyControlClassDesc(const KeyControlKind& kind, Factory make) : kind_(kind), make_(make) {}
  int IsPublic() override { return 1; }
  // Loading needs no special case: a key controller makes no sub-controllers, and Load replaces
  // the neutral value.
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(make_()); }
  const MCHAR* ClassName() override { return kind_.name.chars; }
  const MCHAR* NonLocalizedClassName() override { return kind_.name.chars; }
  const MCHAR* InternalName() override { return kind_.name.chars; }
  SClass_ID SuperClassID() override { return kind_.superClassId; }
  Class_ID ClassID() override { return kind_.classId; }
  const MCHAR* Category() override { return L"Host"; }

private:
  const KeyControlKind& kind_;
  Factory make_;
};

[[maybe_unused]] const bool kRegistered = [] {
  // Static, because the directory is given the descriptors' addresses and they must stay valid
  // after this lambda returns.
  static KeyControlClassDesc descs[] = {
      {LINEAR_FLOAT_KIND, [] { return static_cast<Control*>(NewLinearFloat()); }},
      {LINEAR_POINT3_KIND, [] { return static_cast<Control*>(NewLinearPoint3()); }},
      {LINEAR_POSITION_KIND, [] { return static_cast<Control*>(NewLinearPosition()); }},
      {LINEAR_ROTATION_KIND, [] { return static_cast<Control*>(NewLinearRotation()); }},
      {LINEAR_SCALE_KIND, [] { return static_cast<Control*>(NewLinearScale()); }},
      {POSITION_XYZ_KIND, [] { return static_cast<Control*>(new Point3KeyControl(POSITION_XYZ_KIND)); }},
      {BEZIER_SCALE_KIND, [] { return static_cast<Control*>(new ScaleKeyControl(BEZIER_SCALE_KIND)); }},
  };
  bool all = true;
  for (auto& desc : descs) {
    std::wstring whyNot;
    // AddClass stands before && so that it runs for every descriptor even after one has failed;
    // the other way round, the first refusal would keep the rest out.
    all = GetClassDirectory().AddClass(&desc, whyNot) && all;
  }
  return all;
}();

} // namespace

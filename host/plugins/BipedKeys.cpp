/*
 * Stores keys in slots, each a list sorted by time with at most one key per time as long as it is
 * filled through SetKey. KeyAt relies on that order when it looks up a time. In the scene file
 * each slot is one chunk, and the order of the chunks is the only record of the slot numbers.
 */
#include "BipedKeys.h"

#include "ClassDirectory.h"
#include "io/ILoad.h"
#include "io/ISave.h"

#include <algorithm>

namespace {

// One chunk per slot: u32 key count, then per key i32 time, 3 float
// position, 4 float rotation (x, y, z, w).
constexpr USHORT kSlotChunk = 0x0100;
// Counts the fields as they are written one by one, 32 bytes, and not sizeof(BipKey), which may
// include padding.
constexpr ULONG kKeyBytes = 4 + 3 * 4 + 4 * 4;

class BipedKeysClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 0; }
  // Starts with no slots, as Load appends one per chunk. The cast to Animatable* comes before the
  // change to void*, because BipedKeys has more than one base.
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new BipedKeys(0)); }
  const MCHAR* ClassName() override { return L"Biped Keys"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return L"BipedKeys"; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BIPED_KEYS_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

[[maybe_unused]] const bool kRegistered = [] {
  static BipedKeysClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

IOResult ReadSlot(ILoad* iload, BipedKeys::Slot& keys) {
  ULONG nb = 0;
  uint32_t count = 0;
  IOResult res = iload->Read(&count, sizeof count, &nb);
  if (res != IO_OK) return res;
  // The chunk must hold what its count says.
  if (iload->CurChunkLength() != sizeof count + static_cast<unsigned long long>(count) * kKeyBytes) return IO_ERROR;
  // Reached only once the length fits the count, which bounds this allocation. The check
  // multiplies in 64 bits: a count of 134217728 times 32 is 2^32, which would wrap to 0 in 32.
  keys.resize(count);
  for (BipKey& key : keys) {
    float v[7];
    if ((res = iload->Read(&key.time, sizeof key.time, &nb)) != IO_OK) return res;
    if ((res = iload->Read(v, sizeof v, &nb)) != IO_OK) return res;
    key.pos = Point3(v[0], v[1], v[2]);
    key.rot = Quat(v[3], v[4], v[5], v[6]);
  }
  return IO_OK;
}

} // namespace

// A negative count becomes 0; converted directly to size_t it would be enormous.
BipedKeys::BipedKeys(int slots) : slots_(static_cast<std::size_t>(std::max(slots, 0))) {}

void BipedKeys::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Biped Keys"); }

int BipedKeys::NumKeys() {
  int n = 0;
  for (const Slot& slot : slots_) n += static_cast<int>(slot.size());
  return n;
}

const BipedKeys::Slot& BipedKeys::Keys(int slot) const {
  // Static, so the reference returned for a slot out of range stays valid.
  static const Slot kNone;
  return slot >= 0 && slot < NumSlots() ? slots_[static_cast<std::size_t>(slot)] : kNone;
}

BipKey* BipedKeys::KeyAt(int slot, TimeValue t) {
  if (slot < 0 || slot >= NumSlots() || slots_[static_cast<std::size_t>(slot)].empty()) return nullptr;
  Slot& keys = slots_[static_cast<std::size_t>(slot)];
  // Starting from the first key covers a time before all keys. With keys at 0, 10 and 20, t = 15
  // gives the key at 10 and t = -5 the one at 0. The pointer goes into the slot's vector, so a
  // later insertion can invalidate it.
  BipKey* found = &keys.front();
  for (BipKey& key : keys)
    if (key.time <= t) found = &key;
  return found;
}

void BipedKeys::SetKey(int slot, const BipKey& key) {
  if (slot < 0 || slot >= NumSlots()) return;
  Slot& keys = slots_[static_cast<std::size_t>(slot)];
  // Finds the first key not earlier than the new one: the same time is overwritten, else the new
  // key goes in before it, or at the end. Adding 10 to 0 and 20 gives 0, 10, 20.
  auto it = std::find_if(keys.begin(), keys.end(), [&](const BipKey& k) { return k.time >= key.time; });
  if (it != keys.end() && it->time == key.time) *it = key;
  else keys.insert(it, key);
}

// The list is taken as it is, without sorting, so the caller must pass it in time order. Setting
// slot 3 of a one-slot object leaves slots 1 and 2 empty.
void BipedKeys::SetKeys(int slot, Slot keys) {
  if (slot < 0) return;
  if (slot >= NumSlots()) slots_.resize(static_cast<std::size_t>(slot) + 1);
  slots_[static_cast<std::size_t>(slot)] = std::move(keys);
}

ReferenceTarget* BipedKeys::Clone(RemapDir& remap) {
  auto* copy = new BipedKeys(0);
  copy->slots_ = slots_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult BipedKeys::Save(ISave* isave) {
  ULONG nb = 0;
  // Empty slots are written too; skipping one would move the later slots down a number on load.
  for (const Slot& keys : slots_) {
    isave->BeginChunk(kSlotChunk);
    const auto count = static_cast<uint32_t>(keys.size());
    IOResult res = isave->Write(&count, sizeof count, &nb);
    for (const BipKey& key : keys) {
      const float v[7] = {key.pos.x, key.pos.y, key.pos.z, key.rot.x, key.rot.y, key.rot.z, key.rot.w};
      if (res == IO_OK) res = isave->Write(&key.time, sizeof key.time, &nb);
      if (res == IO_OK) res = isave->Write(v, sizeof v, &nb);
    }
    // Closed even after a failed write, so that BeginChunk and EndChunk stay paired.
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  return IO_OK;
}

IOResult BipedKeys::Load(ILoad* iload) {
  // Cleared first, since the loop appends. After an error the slots read so far remain.
  slots_.clear();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kSlotChunk) {
      Slot keys;
      if ((res = ReadSlot(iload, keys)) != IO_OK) return res;
      slots_.push_back(std::move(keys));
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

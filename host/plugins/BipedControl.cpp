/*
 * Gives a node of the rig its parent-relative transform, and turns a transform set on the node
 * back into a pose of the rig. The controllers hold a part's (id, link) and their references but
 * no pose: reading, setting and a part's key count first look up the part's index in the rig, then
 * ask the rig. With no rig, or a part the rig does not find, a read gives a default matrix and a
 * set does nothing. Save and Load carry only the (id, link) pair, so a loaded controller also
 * needs its references back before it works.
 */
#include "BipedControl.h"

#include "BipedKeys.h"
#include "BipedRig.h"
#include "ClassDirectory.h"
#include "StandInClassDesc.h"
#include "anim/AnimateMode.h"
#include "anim/RotationMath.h"
#include "io/ILoad.h"
#include "io/ISave.h"

#include <cmath>

namespace {

// The part: i32 id, i32 link.
constexpr USHORT kPartChunk = 0x0100;

// How close two parent-relative values must be to count as unchanged when a
// whole transform is set: what a matrix round trip keeps.
constexpr float kSameValue = 1e-4f;

// The descriptors are static because the directory is handed their addresses. The part class is
// added only when the body class was accepted.
[[maybe_unused]] const bool kRegistered = [] {
  static StandInClassDesc<BipedBodyControl> body(L"Biped Body", L"BipedBody", CTRL_MATRIX3_CLASS_ID,
                                                 BIPBODY_CONTROL_CLASS_ID);
  static StandInClassDesc<BipedPartControl> part(L"Biped Part", L"BipedPart", CTRL_MATRIX3_CLASS_ID,
                                                 BIPSLAVE_CONTROL_CLASS_ID);
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&body, whyNot) && GetClassDirectory().AddClass(&part, whyNot);
}();

bool Near(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) <= kSameValue && std::fabs(a.y - b.y) <= kSameValue && std::fabs(a.z - b.z) <= kSameValue;
}

} // namespace

// ---------------------------------------------------------------------------
// BipedControl

BipedControl::BipedControl(BipedRig*, int id, int link) : id_(id), link_(link) {}

// Reads slot 0 through the virtual GetReference, since the derived classes store the references.
// An empty slot gives null, which callers must check.
BipedRig* BipedControl::GetRig() { return dynamic_cast<BipedRig*>(GetReference(0)); }

// Looked up on each call rather than kept, so an id and link changed by Load take effect at once.
int BipedControl::PartIndex() {
  BipedRig* rig = GetRig();
  return rig ? rig->FindPart(id_, link_) : -1;
}

void* BipedControl::GetInterface(ULONG id) {
  if (id == I_BIPMASTER) {
    BipedRig* rig = GetRig();
    // Converted to IBipMaster* before it becomes void*: the asker casts the void* straight back to
    // that interface, and a BipedRig* could point to another address.
    return rig ? static_cast<IBipMaster*>(rig) : nullptr;
  }
  return Control::GetInterface(id);
}

// With CTRL_RELATIVE, val comes in holding the parent's transform and leaves as local * parent;
// otherwise its old content is overwritten.
void BipedControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  auto* tm = static_cast<Matrix3*>(val);
  BipedRig* rig = GetRig();
  const int index = PartIndex();
  const Matrix3 local = rig && index >= 0 ? rig->LocalTM(index, t) : Matrix3();
  valid = FOREVER;
  *tm = method == CTRL_RELATIVE ? local * *tm : local;
}

void BipedControl::SetValue(TimeValue t, void* val, int, GetSetMethod method) {
  BipedRig* rig = GetRig();
  const int index = PartIndex();
  if (!rig || index < 0) return;
  const Matrix3 current = rig->LocalTM(index, t);
  const Matrix3 local = method == CTRL_RELATIVE ? current * *static_cast<Matrix3*>(val) : *static_cast<Matrix3*>(val);
  // Position and rotation are compared apart, so moving a part does not also key its rotation. The
  // scales are only outputs DecomposeMatrix requires; they are not passed to the rig.
  Point3 p, s, pNow, sNow;
  Quat q, qNow;
  DecomposeMatrix(local, p, q, s);
  DecomposeMatrix(current, pNow, qNow, sNow);
  const bool key = Animating();
  if (!Near(p, pNow)) rig->SetLocalPos(index, p, t, key);
  // q and -q are the same rotation, so the sign is dropped: a dot product of -1 counts as
  // unchanged just as 1 does.
  if (std::fabs(DotProd(q, qNow)) < 1 - kSameValue) rig->SetLocalRot(index, q, t, key);
}

IOResult BipedControl::Save(ISave* isave) {
  isave->BeginChunk(kPartChunk);
  ULONG nb = 0;
  const int32_t part[2] = {id_, link_};
  const IOResult res = isave->Write(part, sizeof part, &nb);
  isave->EndChunk();
  return res;
}

IOResult BipedControl::Load(ILoad* iload) {
  IOResult res;
  // Chunks with another id are closed unread. IO_END is the normal way out of the loop and becomes
  // IO_OK below.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kPartChunk) {
      int32_t part[2];
      ULONG nb = 0;
      if ((res = iload->Read(part, sizeof part, &nb)) != IO_OK) return res;
      id_ = part[0];
      link_ = part[1];
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// ---------------------------------------------------------------------------
// BipedPartControl

BipedPartControl::BipedPartControl(BipedRig* rig, int id, int link, BipedKeys* keys) : BipedControl(rig, id, link) {
  // Set here and not in the base constructor, where a virtual SetReference could not yet reach
  // this class.
  if (rig) ReplaceReference(0, rig);
  if (keys) ReplaceReference(1, keys);
}

Class_ID BipedPartControl::ClassID() { return BIPSLAVE_CONTROL_CLASS_ID; }

void BipedPartControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Biped Part"); }

int BipedPartControl::NumKeys() {
  BipedRig* rig = GetRig();
  const int index = PartIndex();
  int slot = 0;
  // The rig picks the keys object and fills in slot, because a link above 0 has its keys in the
  // link-0 controller's object.
  BipedKeys* keys = rig && index >= 0 ? rig->KeysOf(index, 0, slot) : nullptr;
  return keys ? static_cast<int>(keys->Keys(slot).size()) : 0;
}

BipedKeys* BipedPartControl::GetKeys() { return dynamic_cast<BipedKeys*>(keys_); }

RefTargetHandle BipedPartControl::GetReference(int i) { return i == 0 ? rig_ : i == 1 ? keys_ : nullptr; }

void BipedPartControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) rig_ = rtarg;
  else if (i == 1) keys_ = rtarg;
}

// ---------------------------------------------------------------------------
// BipedBodyControl

BipedBodyControl::BipedBodyControl(BipedRig* rig) : BipedControl(rig, BIP_BODY, 0) {
  if (!rig) return;
  ReplaceReference(0, rig);
  // Reference 0 is the rig, so the tracks shift by one: track 2 sits in reference 3. Each track
  // gets a keys object with a single slot.
  for (int track = 0; track < 3; ++track) ReplaceReference(track + 1, new BipedKeys(1));
}

Class_ID BipedBodyControl::ClassID() { return BIPBODY_CONTROL_CLASS_ID; }

void BipedBodyControl::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Biped Body"); }

int BipedBodyControl::NumKeys() {
  int n = 0;
  for (int track = 0; track < 3; ++track)
    if (BipedKeys* keys = GetTrack(track)) n += keys->NumKeys();
  return n;
}

BipedKeys* BipedBodyControl::GetTrack(int track) {
  return track >= 0 && track < 3 ? dynamic_cast<BipedKeys*>(refs_[track + 1]) : nullptr;
}

Animatable* BipedBodyControl::SubAnim(int i) { return GetTrack(i); }

MSTR BipedBodyControl::SubAnimName(int i, bool) {
  static const MCHAR* const kNames[] = {L"Vertical", L"Horizontal", L"Turning"};
  return i >= 0 && i < 3 ? MSTR(kNames[i]) : MSTR();
}

RefTargetHandle BipedBodyControl::GetReference(int i) { return i >= 0 && i < 4 ? refs_[i] : nullptr; }

void BipedBodyControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < 4) refs_[i] = rtarg;
}

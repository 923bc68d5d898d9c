/*
 * Keeps the poses of a character rig as a flat table of parts, builds the scene nodes that show
 * it, and reads, edits, saves and loads its animation. Readers go through LocalTM, which starts
 * from a part's stored pose and lays key values over it. The world-space setters turn their value
 * into the parent's space, write it to a key or to the table, and tell the dependents through
 * Changed. Keys are not in the table: KeysOf finds them through the rig's controllers. Parts refer
 * to their parents by index, so the order of the table matters throughout.
 */
#include "BipedRig.h"

#include "BipedControl.h"
#include "BipedFiles.h"
#include "BipedKeys.h"
#include "ClassDirectory.h"
#include "StandInClassDesc.h"
#include "anim/RotationMath.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/PointHelper.h"
#include "scene/INode.h"
#include "scene/Interface.h"

#include <algorithm>
#include <cstdint>

namespace {

// One per part: i32 id, link, parent; 3 float position; 4 float rotation.
constexpr USHORT kPartChunk = 0x0100;
// 12 bytes of ids and 28 of floats, 40 in all. Load refuses a part chunk of any other length, so a
// new field needs this sum, Save and Load changed together.
constexpr ULONG kPartBytes = 3 * 4 + 7 * 4;
// i32 modes, layer count, active layer, the two settings, has mixer.
constexpr USHORT kStateChunk = 0x0200;
// One wide string per mixer clip.
constexpr USHORT kClipChunk = 0x0300;

// The body's tracks: LocalTM takes z from the first, x and y from the second and the rotation from
// the third. The numbers also go into animation files as slots, so renumbering them would mismatch
// saved files.
constexpr int kVertical = 0;
constexpr int kHorizontal = 1;
constexpr int kTurning = 2;

// Runs during static initialisation. The descriptor is static because its address is handed to the
// directory and must stay valid after the lambda returns.
[[maybe_unused]] const bool kRegistered = [] {
  static StandInClassDesc<BipedRig> desc(L"Biped Rig", L"BipedRig", REF_TARGET_CLASS_ID, BIPED_RIG_CLASS_ID);
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

// Decomposing first keeps position and scale out of the rotation.
Quat RotationOf(const Matrix3& tm) {
  Point3 p, s;
  Quat q;
  DecomposeMatrix(tm, p, q, s);
  return q;
}

Matrix3 RotationMatrix(const Quat& q) {
  Matrix3 m;
  m.SetRotate(q);
  return m;
}

} // namespace

// Adds each parent before its children, so a parent index is always lower than the part's own;
// Build relies on that, and Load checks it. The body is part 0. Without props there are 1 + 4 * 3
// + 2 = 15 parts.
std::vector<BipedRig::Part> BipedRig::Describe(int props) {
  std::vector<Part> parts;
  const auto add = [&](int id, int link, int parent, const wchar_t* suffix, Point3 pos) {
    parts.push_back(Part{id, link, parent, suffix, pos, Quat()});
    return static_cast<int>(parts.size()) - 1;
  };
  const int body = add(BIP_BODY, 0, -1, L"", Point3(0.0f, 0.0f, 40.0f));
  // Hangs link 0 on the body at first and each later link on the one before it at step. For a leg
  // the heights add up from the body's 40: thigh 35, calf 18, foot 1.
  const auto limb = [&](int id, const wchar_t* const (&names)[3], Point3 first, Point3 step) {
    int parent = add(id, 0, body, names[0], first);
    for (int link = 1; link < 3; ++link) parent = add(id, link, parent, names[link], step);
  };
  limb(BIP_LARM, {L" L UpperArm", L" L Forearm", L" L Hand"}, Point3(10.0f, 0.0f, 15.0f), Point3(10.0f, 0.0f, 0.0f));
  limb(BIP_RARM, {L" R UpperArm", L" R Forearm", L" R Hand"}, Point3(-10.0f, 0.0f, 15.0f), Point3(-10.0f, 0.0f, 0.0f));
  limb(BIP_LLEG, {L" L Thigh", L" L Calf", L" L Foot"}, Point3(5.0f, 0.0f, -5.0f), Point3(0.0f, 0.0f, -17.0f));
  limb(BIP_RLEG, {L" R Thigh", L" R Calf", L" R Foot"}, Point3(-5.0f, 0.0f, -5.0f), Point3(0.0f, 0.0f, -17.0f));
  const int neck = add(BIP_HEAD, 0, body, L" Neck", Point3(0.0f, 0.0f, 20.0f));
  add(BIP_HEAD, 1, neck, L" Head", Point3(0.0f, 0.0f, 5.0f));
  for (int i = 0; i < props; ++i) {
    const std::wstring suffix = L" Prop" + std::to_wstring(i + 1);
    parts.push_back(Part{BIP_PROP1 + i, 0, body, suffix, Point3(20.0f + 5.0f * static_cast<float>(i), 10.0f, 0.0f), Quat()});
  }
  return parts;
}

// Negative props count as none, and there is at least one layer. The same pass makes controllers
// and nodes in table order, so nodes[i] belongs to part i.
INode* BipedRig::Build(const std::wstring& name, int props, bool mixer, int layers) {
  auto* rig = new BipedRig();
  rig->parts_ = Describe(std::max(props, 0));
  rig->hasMixer_ = mixer;
  rig->layers_ = std::max(layers, 1);
  Interface* ip = GetCOREInterface();
  std::vector<INode*> nodes;
  for (const Part& part : rig->parts_) {
    Control* control = nullptr;
    if (part.id == BIP_BODY) {
      control = new BipedBodyControl(rig);
    } else {
      // A limb has one key object with a slot per link, made with its link 0 controller. The left
      // arm gets BipedKeys(3) there; its links 1 and 2 pass null and share that object through
      // KeysOf.
      int links = 0;
      for (const Part& other : rig->parts_) links += other.id == part.id ? 1 : 0;
      control = new BipedPartControl(rig, part.id, part.link, part.link == 0 ? new BipedKeys(links) : nullptr);
    }
    INode* node = ip->CreateObjectNode(new PointHelper());
    node->SetName((name + part.suffix).c_str());
    // The parent's node already exists here, because parents precede children in the table.
    if (part.parent >= 0) nodes[static_cast<std::size_t>(part.parent)]->AttachChild(node, 0);
    node->SetTMController(control);
    nodes.push_back(node);
  }
  return nodes.front();
}

void BipedRig::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"Biped Rig"); }

// The -1 for an unknown part can go straight into FindControl, which answers null for it.
int BipedRig::FindPart(int id, int link) const {
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].id == id && parts_[i].link == link) return static_cast<int>(i);
  return -1;
}

// Matches on id and link, since a controller is not tied to a table index. An index out of range
// gives null.
BipedControl* BipedRig::FindControl(int index) {
  if (index < 0 || index >= NumParts()) return nullptr;
  const Part& part = GetPart(index);
  // The rig's dependents are its controllers (and the records that watch
  // it): a rig's worth, never the scene.
  for (ReferenceMaker* maker : Dependents()) {
    auto* control = dynamic_cast<BipedControl*>(maker);
    if (control && control->GetRig() == this && control->GetId() == part.id && control->GetLink() == part.link)
      return control;
  }
  return nullptr;
}

// Each body track has a key object of its own and uses slot 0. For other parts track is ignored
// and the keys come from the limb's link 0 controller: a hand, link 2, is slot 2 of the upper
// arm's keys.
BipedKeys* BipedRig::KeysOf(int index, int track, int& slot) {
  slot = 0;
  if (index < 0 || index >= NumParts()) return nullptr;
  const Part& part = GetPart(index);
  if (part.id == BIP_BODY) {
    auto* body = dynamic_cast<BipedBodyControl*>(FindControl(index));
    return body ? body->GetTrack(track) : nullptr;
  }
  slot = part.link;
  auto* first = dynamic_cast<BipedPartControl*>(FindControl(FindPart(part.id, 0)));
  return first ? first->GetKeys() : nullptr;
}

// Starts from the stored pose and replaces only what a key supplies. A body with just a vertical
// key at t takes z from the key, and x, y and rotation from the pose. The index is not checked.
Matrix3 BipedRig::LocalTM(int index, TimeValue t) {
  const Part& part = GetPart(index);
  Point3 pos = part.pos;
  Quat rot = part.rot;
  int slot = 0;
  if (part.id == BIP_BODY) {
    for (int track : {kVertical, kHorizontal, kTurning}) {
      BipedKeys* keys = KeysOf(index, track, slot);
      const BipKey* key = keys ? keys->KeyAt(slot, t) : nullptr;
      if (!key) continue;
      if (track == kVertical) pos.z = key->pos.z;
      if (track == kHorizontal) pos = Point3(key->pos.x, key->pos.y, pos.z);
      if (track == kTurning) rot = key->rot;
    }
  } else if (BipedKeys* keys = KeysOf(index, 0, slot)) {
    if (const BipKey* key = keys->KeyAt(slot, t)) {
      pos = key->pos;
      rot = key->rot;
    }
  }
  return ComposeMatrix(pos, rot, Point3(1.0f, 1.0f, 1.0f));
}

// Writes to one of three places per track: a new key when setKey is on and keys exist, else the
// key KeyAt gives for t, else the stored pose. A body position is split over two tracks, so one
// call can end up in different places for height and ground position.
void BipedRig::SetLocalPos(int index, const Point3& p, TimeValue t, bool setKey) {
  Part& part = parts_[static_cast<std::size_t>(index)];
  // Read before anything is written, so that a new key carries the rotation the part has now.
  const Quat rot = RotationOf(LocalTM(index, t));
  int slot = 0;
  const bool body = part.id == BIP_BODY;
  for (int track : body ? std::vector<int>{kVertical, kHorizontal} : std::vector<int>{0}) {
    BipedKeys* keys = KeysOf(index, track, slot);
    BipKey* key = keys ? keys->KeyAt(slot, t) : nullptr;
    if (keys && setKey) {
      keys->SetKey(slot, BipKey{t, p, rot});
    } else if (key) {
      // Each body track changes just the components LocalTM reads from it. For p = (1, 2, 3) the
      // vertical key gets z = 3, and the horizontal key gets x = 1, y = 2 and keeps its own z.
      if (!body) key->pos = p;
      else if (track == kVertical) key->pos.z = p.z;
      else key->pos = Point3(p.x, p.y, key->pos.z);
    } else if (!body) {
      part.pos = p;
    } else if (track == kVertical) {
      part.pos.z = p.z;
    } else {
      part.pos = Point3(p.x, p.y, part.pos.z);
    }
  }
  Changed(index);
}

// Chooses between new key, existing key and pose as SetLocalPos does, but the body needs only its
// turning track. A new key takes the present position from LocalTM, so a limb stays in place when
// its rotation is keyed.
void BipedRig::SetLocalRot(int index, const Quat& q, TimeValue t, bool setKey) {
  Part& part = parts_[static_cast<std::size_t>(index)];
  const int track = part.id == BIP_BODY ? kTurning : 0;
  int slot = 0;
  BipedKeys* keys = KeysOf(index, track, slot);
  BipKey* key = keys ? keys->KeyAt(slot, t) : nullptr;
  if (keys && setKey) keys->SetKey(slot, BipKey{t, LocalTM(index, t).GetTrans(), q});
  else if (key) key->rot = q;
  else part.rot = q;
  Changed(index);
}

void BipedRig::AddClip(const std::wstring& clip) {
  if (!hasMixer_) return;
  clips_.push_back(clip);
  if (modes_ & BMODE_MIXER) AllControlsChanged(PART_BIP_MIXER);
}

// The exclusive-or leaves only the bits that really changed, so entering a mode twice sends
// nothing. Going from figure mode to figure and mixer together switches the mixer bit alone and
// sends one round of messages; switching both kinds at once sends two.
void BipedRig::BeginModes(int modes, int) {
  const int before = modes_;
  modes_ |= modes & (BMODE_FIGURE | BMODE_MOTIONFLOW | BMODE_MIXER);
  const int switched = modes_ ^ before;
  if (switched & BMODE_MIXER) AllControlsChanged(PART_BIP_MIXER);
  if (switched & ~BMODE_MIXER) AllControlsChanged(PART_ALL);
}

// Needs no mask of its own, because BeginModes and Load let only the three known bits into modes_.
void BipedRig::EndModes(int modes, int) {
  const int before = modes_;
  modes_ &= ~modes;
  const int switched = modes_ ^ before;
  if (switched & BMODE_MIXER) AllControlsChanged(PART_BIP_MIXER);
  if (switched & ~BMODE_MIXER) AllControlsChanged(PART_ALL);
}

INode* BipedRig::GetNode(int id, int link) {
  BipedControl* control = FindControl(FindPart(id, link));
  if (!control) return nullptr;
  for (ReferenceMaker* maker : control->Dependents()) {
    auto* node = dynamic_cast<INode*>(maker);
    // A node may depend on the controller in another way, so it must also use it as its transform
    // controller.
    if (node && node->GetTMController() == control) return node;
  }
  return nullptr;
}

// The highest id plus one, not a count of parts: with the body at 12 and no props it is 13, though
// many ids below that have no part.
int BipedRig::GetMaxNodes() {
  int most = 0;
  for (const Part& part : parts_) most = std::max(most, part.id + 1);
  return most;
}

int BipedRig::GetMaxLinks() {
  int most = 0;
  for (const Part& part : parts_) most = std::max(most, part.link + 1);
  return most;
}

// Leaves id and link untouched when the node is not part of this rig.
BOOL BipedRig::GetIdLink(INode* node, int& id, int& link) {
  const int index = PartOfNode(node);
  if (index < 0) return FALSE;
  id = GetPart(index).id;
  link = GetPart(index).link;
  return TRUE;
}

Point3 BipedRig::GetBipedPos(TimeValue t, INode* node) {
  return PartOfNode(node) >= 0 ? node->GetNodeTM(t).GetTrans() : Point3();
}

Quat BipedRig::GetBipedRot(TimeValue t, INode* node, BOOL local) {
  const int index = PartOfNode(node);
  if (index < 0) return Quat();
  return RotationOf(local ? LocalTM(index, t) : node->GetNodeTM(t));
}

// Stores positions relative to the parent, so p goes through the inverse of the parent's
// transform. Under an unrotated parent at (0, 0, 40), a world position of (0, 0, 60) becomes (0,
// 0, 20).
void BipedRig::SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL setKey) {
  const int index = PartOfNode(node);
  if (index >= 0) SetLocalPos(index, p * Inverse(ParentTM(node, t)), t, setKey != FALSE);
}

// World rotation is local times parent, so local is world times the parent's inverse, in that
// order. Only the parent's rotation is used, which keeps its scale out of the result.
void BipedRig::SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL setKey) {
  const int index = PartOfNode(node);
  if (index < 0) return;
  const Matrix3 parentRot = RotationMatrix(RotationOf(ParentTM(node, t)));
  SetLocalRot(index, QuatFromMatrix(RotationMatrix(q) * Inverse(parentRot)), t, setKey != FALSE);
}

// Writes keys only; a pose held in the table is not saved here. The entry's slot is the body's
// track number and 0 for other parts, not the slot KeysOf gives.
BOOL BipedRig::SaveBipfile(const MCHAR* fname, BOOL, BOOL, Tab<SaveSubAnimInfo>&, Tab<INode*>&) {
  if (!fname) return FALSE;
  std::vector<BipFileEntry> entries;
  for (int i = 0; i < NumParts(); ++i) {
    const Part& part = GetPart(i);
    const int tracks = part.id == BIP_BODY ? 3 : 1;
    for (int track = 0; track < tracks; ++track) {
      int slot = 0;
      BipedKeys* keys = KeysOf(i, track, slot);
      if (keys) entries.push_back(BipFileEntry{part.id, part.link, part.id == BIP_BODY ? track : 0, keys->Keys(slot)});
    }
  }
  return WriteBipFile(fname, entries) ? TRUE : FALSE;
}

// Reads the whole file before touching the rig, so a failed read changes nothing. After that it
// replaces keys rather than merging them.
BOOL BipedRig::LoadBipStpfile(const MCHAR* fname, BOOL, BOOL, Tab<INode*>*, BOOL, int) {
  std::vector<BipFileEntry> entries;
  if (!fname || !ReadBipFile(fname, entries)) return FALSE;
  for (int i = 0; i < NumParts(); ++i) {
    const Part& part = GetPart(i);
    const int tracks = part.id == BIP_BODY ? 3 : 1;
    for (int track = 0; track < tracks; ++track) {
      int slot = 0;
      BipedKeys* keys = KeysOf(i, track, slot);
      if (!keys) continue;
      const int fileSlot = part.id == BIP_BODY ? track : 0;
      auto found = std::find_if(entries.begin(), entries.end(), [&](const BipFileEntry& e) {
        return e.id == part.id && e.link == part.link && e.slot == fileSlot;
      });
      // A track the file lacks is emptied, and LocalTM then falls back to the stored pose for it.
      keys->SetKeys(slot, found != entries.end() ? found->keys : BipedKeys::Slot());
    }
  }
  // The animation file holds the base layer only.
  layer_ = 0;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  AllControlsChanged(PART_TM);
  return TRUE;
}

IMixer* BipedRig::GetMixer() { return hasMixer_ ? &mixer_ : nullptr; }

BOOL BipedRig::Mixer::SaveMixFile(const MCHAR* path) { return path && WriteMixFile(path, rig_.clips_) ? TRUE : FALSE; }

// Reads into a local list first, so a failure keeps the old clips. Controllers are told only while
// mixer mode is on, as in AddClip.
BOOL BipedRig::Mixer::LoadMixFile(const MCHAR* path, BOOL) {
  std::vector<std::wstring> clips;
  if (!path || !ReadMixFile(path, clips)) return FALSE;
  rig_.clips_ = std::move(clips);
  if (rig_.modes_ & BMODE_MIXER) rig_.AllControlsChanged(PART_BIP_MIXER);
  return TRUE;
}

Quat BipedRig::GetParentNodeRot(TimeValue t, int id, int link) {
  INode* node = GetNode(id, link);
  return node ? RotationOf(ParentTM(node, t)) : Quat();
}

// Takes numbers from 1 but stores them from 0: with three layers, 2 is stored as 1, and
// GetCurrentLayer answers 1. Numbers out of range and the current layer are ignored without a
// message.
void BipedRig::SetCurrentLayerNumber(int n) {
  if (n < 1 || n > layers_ || n - 1 == layer_) return;
  layer_ = n - 1;
  Changed(-1);
}

// Compares truth values, so any nonzero argument counts as on and setting the same state again
// sends nothing.
void BipedRig::SetInPlaceMode(BOOL on) {
  if ((on != FALSE) == (inPlace_ != FALSE)) return;
  inPlace_ = on ? TRUE : FALSE;
  Changed(-1);
}

void BipedRig::SetShowTrajectories(BOOL on) {
  if ((on != FALSE) == (trajectories_ != FALSE)) return;
  trajectories_ = on ? TRUE : FALSE;
  Changed(-1);
}

// The gate for callers that pass nodes: a null node, one without a biped controller or one from
// another rig gives -1. SetLocalPos and SetLocalRot index the table unchecked and count on this.
int BipedRig::PartOfNode(INode* node) {
  auto* control = node ? dynamic_cast<BipedControl*>(node->GetTMController()) : nullptr;
  return control && control->GetRig() == this ? control->PartIndex() : -1;
}

Matrix3 BipedRig::ParentTM(INode* node, TimeValue t) {
  INode* parent = node->GetParentNode();
  return parent && !parent->IsRootNode() ? parent->GetNodeTM(t) : Matrix3();
}

// When the body itself changed, the first branch is skipped so that its controller sends once, not
// twice. Each controller is looked up just before it sends, so no pointer is held across a
// message.
void BipedRig::Changed(int index) {
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  const int body = FindPart(BIP_BODY, 0);
  if (index >= 0 && index != body)
    if (BipedControl* control = FindControl(index)) control->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  if (BipedControl* control = FindControl(body)) control->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void BipedRig::AllControlsChanged(PartID partID) {
  // By handle: a message handler may end a controller's life.
  std::vector<AnimHandle> controls;
  for (ReferenceMaker* maker : Dependents())
    if (auto* control = dynamic_cast<BipedControl*>(maker); control && control->GetRig() == this)
      controls.push_back(Animatable::GetHandleByAnim(control));
  // Each handle is resolved again right before use, and a controller that has gone in the meantime
  // is skipped.
  for (AnimHandle handle : controls)
    if (auto* control = dynamic_cast<BipedControl*>(Animatable::GetAnimByHandle(handle)))
      control->NotifyDependents(FOREVER, partID, REFMSG_CHANGE);
}

// Writes parts in table order, which keeps parents ahead of children for Load. Chunks are closed
// even after a failed write, and the first error is returned.
IOResult BipedRig::Save(ISave* isave) {
  ULONG nb = 0;
  IOResult res = IO_OK;
  for (const Part& part : parts_) {
    isave->BeginChunk(kPartChunk);
    const int32_t ids[3] = {part.id, part.link, part.parent};
    const float v[7] = {part.pos.x, part.pos.y, part.pos.z, part.rot.x, part.rot.y, part.rot.z, part.rot.w};
    res = isave->Write(ids, sizeof ids, &nb);
    if (res == IO_OK) res = isave->Write(v, sizeof v, &nb);
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  isave->BeginChunk(kStateChunk);
  const int32_t state[6] = {modes_, layers_, layer_, inPlace_, trajectories_, hasMixer_ ? 1 : 0};
  res = isave->Write(state, sizeof state, &nb);
  isave->EndChunk();
  for (const std::wstring& clip : clips_) {
    if (res != IO_OK) break;
    isave->BeginChunk(kClipChunk);
    res = isave->WriteWString(clip.c_str());
    isave->EndChunk();
  }
  return res;
}

IOResult BipedRig::Load(ILoad* iload) {
  parts_.clear();
  clips_.clear();
  IOResult res;
  ULONG nb = 0;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kPartChunk: {
      int32_t ids[3];
      float v[7];
      if (iload->CurChunkLength() != kPartBytes) return IO_ERROR;
      if ((res = iload->Read(ids, sizeof ids, &nb)) != IO_OK || (res = iload->Read(v, sizeof v, &nb)) != IO_OK)
        return res;
      // Parents come before their children.
      if (ids[2] < -1 || ids[2] >= NumParts()) return IO_ERROR;
      // The suffix is not in the chunk; only Build uses it, to name new nodes.
      parts_.push_back(Part{ids[0], ids[1], ids[2], L"", Point3(v[0], v[1], v[2]), Quat(v[3], v[4], v[5], v[6])});
      break;
    }
    case kStateChunk: {
      int32_t state[6];
      if ((res = iload->Read(state, sizeof state, &nb)) != IO_OK) return res;
      // Limits stored values to what the rest of the class expects. The layer count is set first
      // because the active layer is clamped against it: 3 layers with a stored index of 7 give
      // layer 2.
      modes_ = state[0] & (BMODE_FIGURE | BMODE_MOTIONFLOW | BMODE_MIXER);
      layers_ = std::max(state[1], 1);
      layer_ = std::clamp(state[2], 0, layers_ - 1);
      inPlace_ = state[3] ? TRUE : FALSE;
      trajectories_ = state[4] ? TRUE : FALSE;
      hasMixer_ = state[5] != 0;
      break;
    }
    case kClipChunk: {
      wchar_t* text = nullptr;
      if ((res = iload->ReadWStringChunk(&text)) != IO_OK) return res;
      clips_.emplace_back(text ? text : L"");
      break;
    }
    // An unknown chunk is passed over by the CloseChunk below.
    default: break;
    }
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  // IO_END means the chunks ran out, which is the normal finish.
  return res == IO_END ? IO_OK : res;
}

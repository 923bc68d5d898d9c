/*
 * Keeps a fixed set of morph channels, each with plain values in values_ and node targets in the
 * reference slots of refs_. Value edits pass through ChangeValues and target edits through
 * SetTargetSlot; both record undo while the hold is on and then notify dependents, but with
 * different messages. The number of progressive targets is not stored: it is counted from the
 * filled slots, and the weight accessors depend on it. Saving writes only what differs from a
 * fresh channel, so loading relies on the constructor's defaults for the rest.
 */
#include "MorpherModifier.h"

#include "ClassDirectory.h"
#include "anim/NoticeRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "scene/INode.h"
#include "undo/Hold.h"

#include <cstring>
#include <utility>

namespace {

// A channel whose values are not the defaults: u32 index, u8 on, f32
// tension, kMaxProgressive f32 weights.
constexpr USHORT kChannelValuesChunk = 0x0200;
// A named channel: u32 index, then the name (wide).
constexpr USHORT kChannelNameChunk = 0x0210;

class MorpherClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL /*loading*/) override { return static_cast<Animatable*>(new MorpherModifier()); }
  const MCHAR* ClassName() override { return L"Morpher"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  const MCHAR* InternalName() override { return ClassName(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return MORPHER_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

// Runs while the library loads. The descriptor is a function-local static, so it is constructed
// before AddClass takes its address and lives on after the lambda returns.
[[maybe_unused]] const bool kRegistered = [] {
  static MorpherClassDesc desc;
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&desc, whyNot);
}();

// Both chunk kinds start with this index. It is compared unsigned before the conversion to int, so
// 99 passes while 100 or 0xFFFFFFFF gives IO_ERROR, and callers may index values_ with the result
// unchecked.
IOResult ReadChannelIndex(ILoad* iload, int& channel) {
  DWORD index = 0;
  ULONG nb = 0;
  const IOResult res = iload->Read(&index, sizeof index, &nb);
  if (res != IO_OK) return res;
  if (index >= static_cast<DWORD>(MorpherModifier::kChannels)) return IO_ERROR;
  channel = static_cast<int>(index);
  return IO_OK;
}

} // namespace

// A channel's values before a change, put back by handle so that a restore
// outliving its modifier does nothing.
class MorphChannelRestore : public RestoreObj {
public:
  // Copies the whole channel at construction, so it must be built before the change it is to undo.
  MorphChannelRestore(MorpherModifier* mod, int channel)
      : mod_(Animatable::GetHandleByAnim(mod)), channel_(channel), values_(mod->values_[channel]) {}
  void Restore(int /*isUndo*/) override { Swap(); }
  void Redo() override { Swap(); }
  MSTR Description() override { return MSTR(L"Morph channel"); }

private:
  // One swap serves both directions. After a tension edit from 0.5 to 0.8 the record holds 0.5;
  // undo leaves 0.5 in the channel and 0.8 in the record, and redo exchanges them again.
  void Swap() {
    auto* mod = dynamic_cast<MorpherModifier*>(Animatable::GetAnimByHandle(mod_));
    if (!mod) return;
    std::swap(mod->values_[channel_], values_);
    mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  AnimHandle mod_;
  int channel_;
  MorpherModifier::ChannelValues values_;
};

// All slots exist from the start as null, so GetReference and SetReference need no more than a
// range test.
MorpherModifier::MorpherModifier() : refs_(static_cast<std::size_t>(NumRefs()), nullptr) {}

void MorpherModifier::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Morpher"); }

RefTargetHandle MorpherModifier::GetReference(int i) {
  return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
}

void MorpherModifier::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = rtarg;
}

INode* MorpherModifier::GetTarget(int channel) {
  return ValidChannel(channel) ? dynamic_cast<INode*>(GetReference(TargetRef(channel))) : nullptr;
}

BOOL MorpherModifier::SetTarget(int channel, INode* node) {
  return ValidChannel(channel) ? SetTargetSlot(TargetRef(channel), node) : FALSE;
}

// Counts up to the first empty slot, so targets are expected to be packed from the front. With
// slots 0 and 2 filled and 1 empty the answer is 1, and index 2 is out of reach of the accessors
// until slot 1 is filled.
int MorpherModifier::NumProgressiveTargets(int channel) {
  if (!ValidChannel(channel)) return 0;
  int count = 0;
  while (count < kMaxProgressive && GetReference(ProgressiveRef(channel, count))) ++count;
  return count;
}

INode* MorpherModifier::GetProgressiveTarget(int channel, int index) {
  if (index < 0 || index >= NumProgressiveTargets(channel)) return nullptr;
  return dynamic_cast<INode*>(GetReference(ProgressiveRef(channel, index)));
}

BOOL MorpherModifier::AddProgressiveTarget(int channel, INode* node) {
  // An invalid channel counts as 0 here, so asking before the validity test does no harm. The
  // count is also the index of the first free slot.
  const int count = NumProgressiveTargets(channel);
  if (!ValidChannel(channel) || !node || count >= kMaxProgressive) return FALSE;
  const bool holding = theHold.Holding();
  // Recorded ahead of the entries SetTargetSlot adds. Undo runs backwards, so the reference goes
  // first and the old weight comes back after it.
  if (holding) theHold.Put(new MorphChannelRestore(this, channel));
  // Set before the target is attached, so that dependents told by SetTargetSlot already find the
  // default weight. With two targets in place this is weights[2].
  values_[channel].weights[static_cast<std::size_t>(count)] = kDefaultWeight;
  if (SetTargetSlot(ProgressiveRef(channel, count), node)) return TRUE;
  values_[channel].weights[static_cast<std::size_t>(count)] = 0.0f;
  return FALSE;
}

bool MorpherModifier::IsActive(int channel) { return ValidChannel(channel) && values_[channel].active; }

BOOL MorpherModifier::SetActive(int channel, bool on) {
  if (!ValidChannel(channel)) return FALSE;
  // Setting the state a channel already has succeeds without an undo entry or a notice.
  if (values_[channel].active != on) ChangeValues(channel, [on](ChannelValues& v) { v.active = on; });
  return TRUE;
}

MSTR MorpherModifier::GetChannelName(int channel) { return ValidChannel(channel) ? values_[channel].name : MSTR(); }

BOOL MorpherModifier::SetChannelName(int channel, const MSTR& name) {
  if (!ValidChannel(channel)) return FALSE;
  if (!(values_[channel].name == name)) ChangeValues(channel, [&name](ChannelValues& v) { v.name = name; });
  return TRUE;
}

float MorpherModifier::GetTension(int channel) { return ValidChannel(channel) ? values_[channel].tension : 0.0f; }

BOOL MorpherModifier::SetTension(int channel, float tension) {
  if (!ValidChannel(channel)) return FALSE;
  // Bit for bit, so that a NaN tension can be set and set again.
  const float old = values_[channel].tension;
  // Comparing bits also makes -0.0 over 0.0 a change, though the two are equal as numbers.
  if (std::memcmp(&old, &tension, sizeof tension) != 0)
    ChangeValues(channel, [tension](ChannelValues& v) { v.tension = tension; });
  return TRUE;
}

float MorpherModifier::GetProgressiveWeight(int channel, int index) {
  if (index < 0 || index >= NumProgressiveTargets(channel)) return 0.0f;
  return values_[channel].weights[static_cast<std::size_t>(index)];
}

BOOL MorpherModifier::SetProgressiveWeight(int channel, int index, float weight) {
  // This also covers a bad channel, whose count is 0, so values_ is never indexed out of range
  // here.
  if (index < 0 || index >= NumProgressiveTargets(channel)) return FALSE;
  if (values_[channel].weights[static_cast<std::size_t>(index)] != weight)
    ChangeValues(channel, [index, weight](ChannelValues& v) { v.weights[static_cast<std::size_t>(index)] = weight; });
  return TRUE;
}

template <class Change>
void MorpherModifier::ChangeValues(int channel, Change change) {
  // The record must be made before change runs, since it copies the current values. Callers have
  // already checked the channel.
  if (theHold.Holding()) theHold.Put(new MorphChannelRestore(this, channel));
  change(values_[channel]);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

BOOL MorpherModifier::SetTargetSlot(int slot, INode* node) {
  // Choosing the node already in the slot, or clearing an empty one, succeeds with no undo entry
  // and no notice.
  if (GetReference(slot) == node) return TRUE;
  const bool holding = theHold.Holding();
  // Undo takes the reference back first, then tells; redo the other way.
  if (holding) theHold.Put(new NoticeRestore(this, true));
  if (ReplaceReference(slot, node) != REF_SUCCEED) return FALSE;
  if (holding) theHold.Put(new NoticeRestore(this, false));
  // Filling or clearing a slot is announced as a change of structure, where value edits send
  // REFMSG_CHANGE.
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return TRUE;
}

ReferenceTarget* MorpherModifier::Clone(RemapDir& remap) {
  auto* copy = new MorpherModifier();
  // Registered before any target is handled, so that lookups of this modifier in remap find the
  // copy.
  remap.AddEntry(this, copy);
  copy->values_ = values_;
  CopyModifierState(copy);
  // Targets are nodes: the copy morphs to the node's copy when the node is
  // cloned in the same operation, else to the same node.
  for (int i = kChannels; i < NumRefs(); ++i) {
    ReferenceTarget* target = GetReference(i);
    if (!target) continue;
    // The original node is held for now, because its own clone may not exist yet. The deferred
    // step swaps in the twin only if the slot still holds that node; with no twin the original
    // stays.
    copy->ReplaceReference(i, target);
    remap.AddPostPatchProc([copy, target, i, &remap] {
      if (ReferenceTarget* twin = remap.FindMapping(target); twin && copy->GetReference(i) == target)
        copy->ReplaceReference(i, twin);
    });
  }
  BaseClone(this, copy, remap);
  return copy;
}

IOResult MorpherModifier::Save(ISave* isave) {
  IOResult res = Modifier::Save(isave);
  // A fresh channel to compare with, so the file follows whatever defaults ChannelValues has.
  const ChannelValues defaults;
  for (int i = 0; i < kChannels && res == IO_OK; ++i) {
    const ChannelValues& v = values_[i];
    const auto index = static_cast<DWORD>(i);
    ULONG nb = 0;
    if (v.active != defaults.active || v.tension != defaults.tension || v.weights != defaults.weights) {
      const BYTE active = v.active ? 1 : 0;
      isave->BeginChunk(kChannelValuesChunk);
      // Field order and sizes must match LoadOwnChunk: index, active byte, tension, then all
      // kMaxProgressive weights, whether or not their targets are in use. After a failed write the
      // remaining ones are skipped, but the chunk is still ended.
      res = isave->Write(&index, sizeof index, &nb);
      if (res == IO_OK) res = isave->Write(&active, sizeof active, &nb);
      if (res == IO_OK) res = isave->Write(&v.tension, sizeof v.tension, &nb);
      if (res == IO_OK) res = isave->Write(v.weights.data(), sizeof(float) * kMaxProgressive, &nb);
      isave->EndChunk();
    }
    // Tested apart from the values, so a channel that only has a name writes just the name chunk,
    // and an unnamed one writes no name.
    if (res == IO_OK && v.name.Length() > 0) {
      isave->BeginChunk(kChannelNameChunk);
      res = isave->Write(&index, sizeof index, &nb);
      if (res == IO_OK) res = isave->WriteWString(v.name.data());
      isave->EndChunk();
    }
  }
  return res;
}

IOResult MorpherModifier::LoadOwnChunk(ILoad* iload) {
  int channel = -1;
  ULONG nb = 0;
  switch (iload->CurChunkID()) {
  case kChannelValuesChunk: {
    IOResult res = ReadChannelIndex(iload, channel);
    if (res != IO_OK) return res;
    ChannelValues& v = values_[static_cast<std::size_t>(channel)];
    BYTE active = 1;
    res = iload->Read(&active, sizeof active, &nb);
    if (res == IO_OK) res = iload->Read(&v.tension, sizeof v.tension, &nb);
    if (res == IO_OK) res = iload->Read(v.weights.data(), sizeof(float) * kMaxProgressive, &nb);
    // The on state is taken over only once the whole chunk has been read; tension and weights are
    // read straight into the channel.
    if (res == IO_OK) v.active = active != 0;
    return res;
  }
  case kChannelNameChunk: {
    IOResult res = ReadChannelIndex(iload, channel);
    wchar_t* text = nullptr;
    if (res == IO_OK) res = iload->ReadWStringChunk(&text);
    if (res == IO_OK) values_[static_cast<std::size_t>(channel)].name = MSTR(text);
    return res;
  }
  default:
    // An id not known here is no error.
    return IO_OK;
  }
}

/*
 * Tells two grades of morpher edit apart. A changed target setup makes the record Modified, and
 * RefAnimMod then keeps the whole modifier; changed channel values (activity, name, tension,
 * weights) only make it Toggled and are noted per channel in channelFlags_. CaptureChannels takes
 * the snapshot that both checks compare with, CheckTargets looks for the first grade and
 * CompareChannels for the second. After a reload, Override writes the flagged values into the
 * fresh modifier and takes a new snapshot. Besides the base data, a saved record holds just the
 * flagged values.
 */
#include "handlers/objects/RefAnimMorpher.h"

#include "entry/KelvaronsClassDesc.h"
#include "entry/Resources.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/Modifier.h"
#include "plugins/MaxMorphModifier.h"
#include "records/FlagBits.h"
#include "util/ChunkIo.h"
#include "util/OperationState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

class RefAnimMorpherClassDesc : public KelvaronsClassDesc {
public:
  RefAnimMorpherClassDesc()
      : KelvaronsClassDesc(IDS_CLASS_REFANIM_MORPHER, L"RefAnimMorpher", REFANIM_SUPER_CLASS_ID,
                           RefAnimMorpher::kClassID) {}
  void* Create(BOOL) override { return static_cast<Animatable*>(new (std::nothrow) RefAnimMorpher()); }
};

constexpr Class_ID kMorpherClassID(0x17BB6854, 0xA5CBA2A3);
constexpr USHORT kNameIndexChunk = 0x0;
constexpr USHORT kNameTextChunk = 0x1;

// Stored and live counts both pass through this cast, so they are compared in the same form.
BYTE CountByte(int count) { return static_cast<BYTE>(count); }

// Tensions differ when they are not equal; two NaNs are the same tension, so
// a file's NaN that nobody touched is no local edit (it would otherwise be
// learnt at every collect and written over the file's later tensions).
bool TensionsDiffer(float a, float b) { return a != b && !(std::isnan(a) && std::isnan(b)); }

bool ValidChannel(int i) { return i >= 0 && i < RefAnimMorpher::kChannels; }

} // namespace

MSTR& RefAnimMorpher::GetTypeName(MSTR& text) { return LoadTypeName(text, IDS_CLASS_REFANIM_MORPHER); }

void RefAnimMorpher::SetReference(int i, RefTargetHandle rtarg) {
  RefAnimMod::SetReference(i, rtarg);
  // A Modified record needs no new snapshot: its modifier is kept whole, and the comparisons are
  // skipped while the flag is set.
  if (i <= 0 && rtarg && !IsModified()) CaptureChannels();
}

// Steps past RefAnimMod's rule, so the base alone decides, for the modifier and for the carrier.
BOOL RefAnimMorpher::IsRealDependency(ReferenceTarget* target) { return RefAnim::IsRealDependency(target); }

// The channel flags are left alone, so edits already learnt survive a new snapshot and are applied
// again at the next reload.
void RefAnimMorpher::CaptureChannels() {
  auto* mod = dynamic_cast<Modifier*>(GetAnim());
  if (!mod) return;
  MaxMorphModifier morph(mod);
  for (int i = 0; i < kChannels; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    hasTarget_[i] = channel.GetMorphTarget() ? 1 : 0;
    const int count = channel.NumProgressiveMorphTargets();
    progressiveCount_[i] = CountByte(count);
    channelActive_[i] = channel.IsActive() ? 1 : 0;
    channelName_[i] = channel.GetName(true);
    channelTension_[i] = channel.GetProgressiveMorphTension();
    Tab<float>& weights = channelWeights_[i];
    weights.SetCount(count);
    for (int j = 0; j < count; ++j) weights[j] = channel.GetProgressiveMorphWeight(j);
  }
}

// Only the presence of targets is read again; counts and values keep their last snapshot.
void RefAnimMorpher::RefreshTargets() {
  auto* mod = dynamic_cast<Modifier*>(GetAnim());
  if (!mod) return;
  MaxMorphModifier morph(mod);
  for (int i = 0; i < kChannels; ++i) hasTarget_[i] = morph.GetMorphChannel(i).GetMorphTarget() ? 1 : 0;
}

// One finding is enough, because Modified keeps the whole modifier, so the scan stops there. A
// channel remembered with a target and found without one becomes 0; a target picked later then
// meets that 0 and sets Modified.
void RefAnimMorpher::CheckTargets() {
  auto* mod = dynamic_cast<Modifier*>(GetAnim());
  if (!mod) return;
  MaxMorphModifier morph(mod);
  for (int i = 0; i < kChannels; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    if (CountByte(channel.NumProgressiveMorphTargets()) != progressiveCount_[i]) {
      SetFlag(Modified, TRUE, TRUE);
      return;
    }
    const bool target = channel.GetMorphTarget() != nullptr;
    if (hasTarget_[i] && !target) {
      // A removed target is only noted: picking one again counts.
      hasTarget_[i] = 0;
    } else if (!hasTarget_[i] && target) {
      SetFlag(Modified, TRUE, TRUE);
      return;
    }
  }
}

// Each difference is stored at once as the new snapshot and remembered as a bit. A second run
// without edits thus has nothing new to learn, while the bits collected so far remain.
void RefAnimMorpher::CompareChannels() {
  auto* mod = dynamic_cast<Modifier*>(GetAnim());
  if (!mod) return;
  MaxMorphModifier morph(mod);
  bool changed = false;
  auto mark = [this, &changed](int i, BYTE bit) {
    SetFlagBits8(this, &channelFlags_[i], bit, TRUE, FALSE);
    changed = true;
  };
  for (int i = 0; i < kChannels; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    const BYTE active = channel.IsActive() ? 1 : 0;
    if (active != channelActive_[i]) {
      channelActive_[i] = active;
      mark(i, ChannelActive);
    }
    MSTR name = channel.GetName(true);
    if (!(name == channelName_[i])) {
      channelName_[i] = name;
      mark(i, ChannelName);
    }
    const float tension = channel.GetProgressiveMorphTension();
    if (TensionsDiffer(tension, channelTension_[i])) {
      channelTension_[i] = tension;
      mark(i, ChannelTension);
    }
    Tab<float>& weights = channelWeights_[i];
    // Weights are compared only up to the shorter list; a change in their number is for
    // CheckTargets. With 0, 50, 100 stored and 0, 40, 100 live, the 40 is stored and the channel
    // gets its ChannelWeights bit.
    const int both = std::min(channel.NumProgressiveMorphTargets(), weights.Count());
    for (int j = 0; j < both; ++j) {
      const float weight = channel.GetProgressiveMorphWeight(j);
      if (weight == weights[j]) continue;
      weights[j] = weight;
      mark(i, ChannelWeights);
    }
  }
  if (changed) SetFlag(Toggled, TRUE, TRUE);
}

RefResult RefAnimMorpher::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  try {
    if (GetOperationState() != Idle || IsModified()) return REF_STOP;
    // Edited values are not looked for here; CompareChannels finds them at the next collect.
    if (message != REFMSG_SUBANIM_STRUCTURE_CHANGED || !hTarget || hTarget != GetAnim()) return REF_STOP;
    // An undo may bring a target back; noting it, rather than checking, keeps that from counting
    // as a new edit.
    if (IsHoldRestoring()) RefreshTargets();
    else CheckTargets();
  } catch (const MAXException& e) {
    WriteNotifyError(&e);
  } catch (...) {
    WriteNotifyError(nullptr);
  }
  return REF_STOP;
}

// CheckTargets runs first because it may itself set Modified, hence the second test. A record that
// stays unmodified uses the base collect, so no modifier is kept for it, and learns its changed
// values instead.
void RefAnimMorpher::Collect(Animatable* root) {
  if (!IsModified()) {
    CheckTargets();
    if (!IsModified()) {
      RefAnim::Collect(root);
      CompareChannels();
      return;
    }
  }
  RefAnimMod::Collect(root);
}

void RefAnimMorpher::Override(Animatable* root) {
  if (TestFlag(Modified | Replaced)) {
    RefAnimMod::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* parent = nullptr;
  int subIndex = -1;
  int tabIndex = -1;
  PathNumbers used;
  if (!GetAnimByPath(root, found, parent, subIndex, tabIndex, used) || !found || found->ClassID() != kMorpherClassID)
    return;
  auto* fresh = dynamic_cast<Modifier*>(found);
  if (!fresh) return;
  if (TestFlag(Toggled)) {
    MaxMorphModifier morph(fresh);
    for (int i = 0; i < kChannels; ++i) {
      const BYTE bits = channelFlags_[i];
      if (!bits) continue;
      MaxMorphChannel channel = morph.GetMorphChannel(i);
      // Activity, tension and weights are written only where the fresh channel differs from the
      // kept value; the name is written whenever its bit is set.
      if ((bits & ChannelActive) && (channel.IsActive() ? 1 : 0) != channelActive_[i])
        channel.SetActive(channelActive_[i] != 0);
      if (bits & ChannelName) channel.SetName(channelName_[i], true);
      if ((bits & ChannelTension) && TensionsDiffer(channel.GetProgressiveMorphTension(), channelTension_[i]))
        channel.SetProgressiveMorphTension(channelTension_[i]);
      if (bits & ChannelWeights) {
        const Tab<float>& weights = channelWeights_[i];
        for (int j = 0; j < weights.Count(); ++j)
          if (channel.GetProgressiveMorphWeight(j) != weights[j]) channel.SetProgressiveMorphWeight(j, weights[j]);
      }
    }
  }
  // Reading the channels again starts the next comparison from the values
  // just applied; the bits stay for the next reload.
  SetAnim(fresh);
  SetPathByNumber(used, FALSE);
}

// The base chunks sit inside a wrapper chunk, which keeps their ids apart from the channel chunks.
// Channels without a flag write nothing.
IOResult RefAnimMorpher::Save(ISave* isave) {
  isave->BeginChunk(kBaseChunksWrapper);
  IOResult res = RefAnimMod::Save(isave);
  isave->EndChunk();
  for (int i = 0; i < kChannels && res == IO_OK; ++i)
    if (channelFlags_[i]) res = SaveChannel(isave, i);
  return res;
}

// Each chunk starts with the channel number, so it can be read without the others. A channel with
// ChannelActive and ChannelWeights set writes three chunks: flags, active state and weights.
IOResult RefAnimMorpher::SaveChannel(ISave* isave, int i) {
  ULONG nb = 0;
  const BYTE bits = channelFlags_[i];
  isave->BeginChunk(kChannelFlagsChunk);
  IOResult res = WriteValue(isave, i);
  if (res == IO_OK) res = isave->Write(&bits, sizeof bits, &nb);
  isave->EndChunk();
  if (res == IO_OK && (bits & ChannelActive)) {
    isave->BeginChunk(kChannelActiveChunk);
    res = WriteValue(isave, i);
    if (res == IO_OK) res = isave->Write(&channelActive_[i], sizeof(BYTE), &nb);
    isave->EndChunk();
  }
  if (res == IO_OK && (bits & ChannelName)) {
    // The name needs two inner chunks, as its reader, ReadWStringChunk, takes a whole chunk for
    // the text.
    isave->BeginChunk(kChannelNameChunk);
    isave->BeginChunk(kNameIndexChunk);
    res = WriteValue(isave, i);
    isave->EndChunk();
    if (res == IO_OK) {
      isave->BeginChunk(kNameTextChunk);
      res = isave->WriteWString(channelName_[i].data());
      isave->EndChunk();
    }
    isave->EndChunk();
  }
  if (res == IO_OK && (bits & ChannelTension)) {
    isave->BeginChunk(kChannelTensionChunk);
    res = WriteValue(isave, i);
    if (res == IO_OK) res = isave->Write(&channelTension_[i], sizeof(float), &nb);
    isave->EndChunk();
  }
  if (res == IO_OK && (bits & ChannelWeights)) {
    const Tab<float>& weights = channelWeights_[i];
    isave->BeginChunk(kChannelWeightsChunk);
    res = WriteValue(isave, i);
    if (res == IO_OK) res = WriteValue(isave, weights.Count());
    if (res == IO_OK && weights.Count() > 0)
      res = isave->Write(&weights[0], static_cast<ULONG>(sizeof(float) * weights.Count()), &nb);
    isave->EndChunk();
  }
  return res;
}

// Chunks with other ids are closed unread, and an error inside a chunk is returned in preference
// to one from closing it.
IOResult RefAnimMorpher::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    const USHORT id = iload->CurChunkID();
    if (id == kBaseChunksWrapper) res = RefAnim::Load(iload);
    else if (id >= kChannelFlagsChunk && id <= kChannelWeightsChunk) res = LoadChannelChunk(iload, id);
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
  }
  return res == IO_END ? IO_OK : res;
}

IOResult RefAnimMorpher::LoadChannelChunk(ILoad* iload, USHORT id) {
  int i = -1;
  ULONG nb = 0;
  if (id == kChannelNameChunk) {
    IOResult res = iload->OpenChunk();
    if (res == IO_OK) res = ReadInt(iload, i);
    const IOResult closed = iload->CloseChunk();
    if (res != IO_OK) return res;
    if (closed != IO_OK) return closed;
    // A channel the record does not have: the chunk is skipped.
    if (!ValidChannel(i)) return IO_OK;
    res = iload->OpenChunk();
    wchar_t* text = nullptr;
    if (res == IO_OK) res = iload->ReadWStringChunk(&text);
    if (res == IO_OK) channelName_[i] = MSTR(text);
    const IOResult closedText = iload->CloseChunk();
    return res != IO_OK ? res : closedText;
  }
  IOResult res = ReadInt(iload, i);
  // An unknown channel number gives IO_OK, and the caller's CloseChunk skips the rest of the
  // chunk.
  if (res != IO_OK || !ValidChannel(i)) return res;
  switch (id) {
  case kChannelFlagsChunk:
    return iload->Read(&channelFlags_[i], sizeof(BYTE), &nb);
  case kChannelActiveChunk:
    return iload->Read(&channelActive_[i], sizeof(BYTE), &nb);
  case kChannelTensionChunk:
    return iload->Read(&channelTension_[i], sizeof(float), &nb);
  case kChannelWeightsChunk: {
    int count = 0;
    res = ReadInt(iload, count);
    if (res != IO_OK) return res;
    // The count is checked against the bytes the chunk holds before any
    // room is made for it.
    const ULONG header = 2 * sizeof(int);
    const ULONG room = iload->CurChunkLength() >= header ? iload->CurChunkLength() - header : 0;
    // Three weights make a chunk of 4 + 4 + 12 = 20 bytes, which leaves room for 12, so a count of
    // 3 passes and 4 fails. A chunk shorter than the two numbers gives room 0 rather than a
    // wrapped unsigned value. Dividing the room, instead of multiplying the count, cannot
    // overflow.
    if (count < 0 || static_cast<ULONG>(count) > room / sizeof(float)) return IO_ERROR;
    Tab<float>& weights = channelWeights_[i];
    weights.SetCount(count);
    // An empty list has no first element whose address could be taken.
    if (count == 0) return IO_OK;
    return iload->Read(weights.Addr(0), static_cast<ULONG>(sizeof(float) * count), &nb);
  }
  default:
    return IO_OK;
  }
}

ReferenceTarget* RefAnimMorpher::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMorpher;
  BaseClone(this, copy, remap);
  return copy;
}

ClassDesc2* GetRefAnimMorpherDesc() {
  static RefAnimMorpherClassDesc desc;
  return &desc;
}

// The scene-file chunks of RefAnimCAT and its copy.
#include "handlers/rigs/RefAnimCAT.h"

#include "scene/INode.h"
#include "util/ChunkIo.h"
#include "util/StringTabUtils.h"

#include "io/ILoad.h"
#include "io/ISave.h"

#include <cstring>

namespace {

// Appends the bytes of value to out.
template <class T>
void Put(std::vector<BYTE>& out, const T& value) {
  // Copies just the object's own bytes, so fields put one after another have no padding between
  // them: a one-byte field followed by an int takes five bytes in the chunk. The readers' fixed
  // offsets depend on this.
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Reads the bytes of value from in at offset.
template <class T>
void Take(const BYTE* in, std::size_t offset, T& value) {
  // Copied rather than read through a cast pointer, because packed offsets such as 5 or 9 are not
  // aligned for an int.
  std::memcpy(&value, in + offset, sizeof(T));
}

// The packed sum of what Save puts: 2 + 3*4 + 1 + 1 + 4 + 1 + 1 + 4*4 = 38. Save takes its size
// from the vector and LoadSettings from this constant, so a new field has to change both, along
// with the offsets after it.
constexpr ULONG kSettingsBytes = 38;
constexpr ULONG kCountsBytes = 8;
// Enabled 4, colour 3*4, removeDisp 4, transformNodeOn 4 and type 1.
constexpr ULONG kLayerValuesBytes = 25;
// Sub-layer count 4, walk mode 1, step masks 4 and branch path count 4.
constexpr ULONG kMotionValuesBytes = 13;
constexpr ULONG kLimbFlagsBytes = 8;

// Sub-chunks of a layer (0x2B) and a limb (0x2C).
constexpr USHORT kLayerNameChunk = 0x2F;
constexpr USHORT kLayerValuesChunk = 0x30;
constexpr USHORT kMotionValuesChunk = 0x31;
constexpr USHORT kBranchPathChunk = 0x32;
constexpr USHORT kBranchNameCountChunk = 0x33;
constexpr USHORT kBranchNameChunk = 0x34;
constexpr USHORT kLimbFlagsChunk = 0x35;

// A count read from a file only sizes a table ahead of the entries that
// follow in their own chunks; a damaged count must not reserve more than
// a handful of entries, and a negative one nothing.
constexpr int kMostReserved = 64;

template <class T>
void ReserveFor(T& table, int count) {
  // A count of 1000 reserves 64 entries and a count of -5 none. The table still grows past the
  // reservation when more entries really follow.
  if (count > 0) table.reserve(static_cast<std::size_t>(count < kMostReserved ? count : kMostReserved));
}

// One branch path: the name count, then the names; reading stops at the
// first failure or when the count is reached, keeping the names read.
void ReadBranchPath(ILoad* iload, BranchPath& path) {
  // -1 means that no count has been read yet. The first sub-chunk is taken as the count whatever
  // its ID, so the writer has to put it first.
  int count = -1;
  while (iload->OpenChunk() == IO_OK) {
    IOResult res = IO_OK;
    if (count < 0) {
      ULONG nb = 0;
      res = iload->Read(&count, sizeof(count), &nb);
      // Left negative, the count would still look unread and the next name would be read as a
      // count. As 0 it makes the names that follow be opened and closed without being kept.
      if (res == IO_OK && count < 0) count = 0;
      if (res == IO_OK) ReserveFor(path, count);
    } else if (static_cast<int>(path.size()) < count) {
      WStr name;
      res = ReadString(iload, name);
      if (res == IO_OK) path.push_back(name);
    }
    // The sub-chunk is closed either way, so that the caller closes its own.
    if (iload->CloseChunk() != IO_OK || res != IO_OK) return;
  }
}

} // namespace

// Writes the base chunks, the settings, the counts, then one chunk per layer, limb and name in
// table order. Load appends entries as it meets them, so this order is what restores their
// indices. Writing stops at the first failure, which is returned.
IOResult RefAnimCAT::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  // The order of these Puts is the file layout that LoadSettings takes apart by offset; swapping
  // two of them would change the meaning of files already saved.
  std::vector<BYTE> bytes;
  Put(bytes, overriddenParams_);
  Put(bytes, static_cast<int>(layers_.size()));
  Put(bytes, rootIndex22_);
  Put(bytes, rootIndex24_);
  Put(bytes, rigColoringMode_);
  Put(bytes, catMode_);
  Put(bytes, catUnits_);
  Put(bytes, trackDisplay_);
  Put(bytes, lengthAxis_);
  Put(bytes, hasOptionalNode_);
  Put(bytes, static_cast<int>(limbs_.size()));
  Put(bytes, ikTargetNames_.Count());
  Put(bytes, upNodeNames_.Count());
  ULONG nb = 0;
  isave->BeginChunk(kSettingsChunk);
  res = isave->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &nb);
  // The chunk is ended before the result is looked at, so that BeginChunk and EndChunk stay paired
  // when the write fails.
  isave->EndChunk();
  if (res != IO_OK) return res;
  const int counts[2] = {rigNodeCount_, boneCount_};
  isave->BeginChunk(kCountsChunk);
  res = isave->Write(counts, sizeof(counts), &nb);
  isave->EndChunk();
  for (std::size_t i = 0; i < layers_.size() && res == IO_OK; ++i) {
    isave->BeginChunk(kLayerChunk);
    res = WriteCATLayer(*layers_[i], isave);
    isave->EndChunk();
  }
  for (std::size_t i = 0; i < limbs_.size() && res == IO_OK; ++i) {
    // The two flags are all that a limb chunk holds; the limb's control pointer is not among them.
    std::vector<BYTE> flags;
    Put(flags, limbs_[i]->hasIKTarget);
    Put(flags, limbs_[i]->hasUpNode);
    isave->BeginChunk(kLimbChunk);
    res = WriteBytes(isave, kLimbFlagsChunk, flags.data(), static_cast<ULONG>(flags.size()));
    isave->EndChunk();
  }
  for (int i = 0; i < ikTargetNames_.Count() && res == IO_OK; ++i)
    res = WriteString(isave, kIKTargetNameChunk, *ikTargetNames_[i]);
  for (int i = 0; i < upNodeNames_.Count() && res == IO_OK; ++i)
    res = WriteString(isave, kUpNodeNameChunk, *upNodeNames_[i]);
  return res;
}

// Writes the name, then the packed values, and for a motion layer also its motion values and one
// chunk per unwelded branch. The layer's path node is a reference and is not written here.
IOResult RefAnimCAT::WriteCATLayer(const CATLayer& layer, ISave* isave) {
  IOResult res = WriteString(isave, kLayerNameChunk, layer.name);
  std::vector<BYTE> values;
  Put(values, layer.enabled);
  for (float c : layer.color) Put(values, c);
  Put(values, layer.removeDisp);
  Put(values, layer.transformNodeOn);
  Put(values, layer.type);
  if (res == IO_OK) res = WriteBytes(isave, kLayerValuesChunk, values.data(), static_cast<ULONG>(values.size()));
  // Leaves on a failure and also for the other layer types, whose motion fields then keep their
  // defaults when the layer is loaded.
  if (res != IO_OK || layer.type != kLayerMotion) return res;
  std::vector<BYTE> motion;
  Put(motion, layer.numSubLayers);
  Put(motion, layer.walkMode);
  Put(motion, layer.stepMasks);
  Put(motion, static_cast<int>(layer.notWeldedBranches.size()));
  res = WriteBytes(isave, kMotionValuesChunk, motion.data(), static_cast<ULONG>(motion.size()));
  for (std::size_t i = 0; i < layer.notWeldedBranches.size() && res == IO_OK; ++i) {
    const BranchPath& path = layer.notWeldedBranches[i];
    std::vector<BYTE> count;
    Put(count, static_cast<int>(path.size()));
    // The path's chunk encloses the name count and then the names. ReadBranchPath tells them apart
    // by position alone.
    isave->BeginChunk(kBranchPathChunk);
    res = WriteBytes(isave, kBranchNameCountChunk, count.data(), static_cast<ULONG>(count.size()));
    for (std::size_t n = 0; n < path.size() && res == IO_OK; ++n) res = WriteString(isave, kBranchNameChunk, path[n]);
    isave->EndChunk();
  }
  return res;
}

// Fills the layer from its sub-chunks until none is left or one fails. It returns nothing, so a
// failure here does not stop Load.
void RefAnimCAT::ReadCATLayer(CATLayer& layer, ILoad* iload) {
  while (iload->OpenChunk() == IO_OK) {
    IOResult res = IO_OK;
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kLayerNameChunk: res = ReadString(iload, layer.name); break;
    case kLayerValuesChunk: {
      BYTE bytes[kLayerValuesBytes];
      res = iload->Read(bytes, kLayerValuesBytes, &nb);
      if (res != IO_OK) break;
      Take(bytes, 0, layer.enabled);
      // The colour is an array of three floats, so T is the whole array and one call takes the 12
      // bytes from 4 to 15.
      Take(bytes, 4, layer.color);
      Take(bytes, 16, layer.removeDisp);
      Take(bytes, 20, layer.transformNodeOn);
      Take(bytes, 24, layer.type);
      break;
    }
    case kMotionValuesChunk: {
      BYTE bytes[kMotionValuesBytes];
      res = iload->Read(bytes, kMotionValuesBytes, &nb);
      if (res != IO_OK) break;
      int paths = 0;
      Take(bytes, 0, layer.numSubLayers);
      Take(bytes, 4, layer.walkMode);
      // The walk mode before it is a single byte, which puts the masks at 5 and the path count at
      // 9.
      Take(bytes, 5, layer.stepMasks);
      Take(bytes, 9, paths);
      ReserveFor(layer.notWeldedBranches, paths);
      break;
    }
    case kBranchPathChunk:
      // The path is appended before it is read, so a path that breaks off stays in the table with
      // the names read so far.
      layer.notWeldedBranches.emplace_back();
      ReadBranchPath(iload, layer.notWeldedBranches.back());
      break;
    default: break;
    }
    // A damaged layer keeps what was read; the load goes on after it.
    // The sub-chunk is closed either way, so that the caller closes its own.
    if (iload->CloseChunk() != IO_OK || res != IO_OK) return;
  }
}

// Reads the whole block before assigning anything, so a failed read leaves the record's fields as
// they were. The layer and limb counts only reserve space; the entries come from their own chunks.
IOResult RefAnimCAT::LoadSettings(ILoad* iload) {
  BYTE bytes[kSettingsBytes];
  ULONG nb = 0;
  const IOResult res = iload->Read(bytes, kSettingsBytes, &nb);
  if (res != IO_OK) return res;
  int layers = 0;
  int limbs = 0;
  int ikTargets = 0;
  int upNodes = 0;
  Take(bytes, 0, overriddenParams_);
  Take(bytes, 2, layers);
  Take(bytes, 6, rootIndex22_);
  Take(bytes, 10, rootIndex24_);
  Take(bytes, 14, rigColoringMode_);
  Take(bytes, 15, catMode_);
  Take(bytes, 16, catUnits_);
  Take(bytes, 20, trackDisplay_);
  Take(bytes, 21, lengthAxis_);
  Take(bytes, 22, hasOptionalNode_);
  Take(bytes, 26, limbs);
  Take(bytes, 30, ikTargets);
  Take(bytes, 34, upNodes);
  ReserveFor(layers_, layers);
  ReserveFor(limbs_, limbs);
  return IO_OK;
}

IOResult RefAnimCAT::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    // The base class reads its chunks while the wrapper is still open, so its loop ends at the end
    // of the wrapper and not at the end of the record.
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kSettingsChunk: res = LoadSettings(iload); break;
    case kCountsChunk: {
      int counts[2] = {0, 0};
      res = iload->Read(counts, kCountsBytes, &nb);
      if (res == IO_OK) {
        rigNodeCount_ = counts[0];
        boneCount_ = counts[1];
      }
      break;
    }
    case kLayerChunk:
      // Appended first and read in place, so even a layer with damaged contents keeps its index,
      // and the layers after it keep theirs.
      layers_.push_back(std::make_unique<CATLayer>());
      ReadCATLayer(*layers_.back(), iload);
      break;
    case kLimbChunk: {
      limbs_.push_back(std::make_unique<CATLimb>());
      CATLimb& limb = *limbs_.back();
      // A damaged limb keeps what was read; the load goes on after it.
      while (iload->OpenChunk() == IO_OK) {
        int flags[2] = {0, 0};
        if (iload->CurChunkID() == kLimbFlagsChunk && iload->Read(flags, kLimbFlagsBytes, &nb) == IO_OK) {
          limb.hasIKTarget = flags[0];
          limb.hasUpNode = flags[1];
        }
        if (iload->CloseChunk() != IO_OK) break;
      }
      break;
    }
    case kIKTargetNameChunk:
    case kUpNodeNameChunk: {
      WStr name;
      res = ReadString(iload, name);
      // The name's chunk is still open, so its ID still tells which of the two tables the name
      // belongs to.
      if (res == IO_OK)
        (iload->CurChunkID() == kIKTargetNameChunk ? ikTargetNames_ : upNodeNames_).Append(new WStr(name));
      break;
    }
    default: break;
    }
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) {
      // A failed load drops the layers read so far, clearing their path node references before the
      // table goes.
      ReleaseLayers();
      return res;
    }
  }
  // IO_END is the normal way out of the loop: there are no more chunks.
  return res == IO_END ? IO_OK : res;
}

ReferenceTarget* RefAnimCAT::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCAT;
  BaseClone(this, copy, remap);
  copy->overriddenParams_ = overriddenParams_;
  copy->rootIndex22_ = rootIndex22_;
  copy->rootIndex24_ = rootIndex24_;
  copy->rigColoringMode_ = rigColoringMode_;
  copy->catMode_ = catMode_;
  copy->catUnits_ = catUnits_;
  copy->trackDisplay_ = trackDisplay_;
  copy->lengthAxis_ = lengthAxis_;
  copy->hasOptionalNode_ = hasOptionalNode_;
  copy->rigNodeCount_ = rigNodeCount_;
  copy->boneCount_ = boneCount_;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    auto layer = std::make_unique<CATLayer>(*layers_[i]);
    // The copy constructor duplicated the bare pointer, but the copy holds no reference to that
    // node yet. It is cleared here and set again through ReplaceReference below.
    layer->pathNode = nullptr;
    copy->layers_.push_back(std::move(layer));
  }
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    auto limb = std::make_unique<CATLimb>(*limbs_[i]);
    // Cleared for the same reason as a layer's path node.
    limb->limb = nullptr;
    copy->limbs_.push_back(std::move(limb));
  }
  // References last: their indices follow both tables.
  // A path node copied in the same operation is the copy's; else both share it.
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    ReferenceTarget* node = layers_[i]->pathNode;
    ReferenceTarget* mapped = node ? remap.FindMapping(node) : nullptr;
    if (node) copy->ReplaceReference(2 + static_cast<int>(i), mapped ? mapped : node);
  }
  // Layer i has reference 2 + i and the limbs follow the layers: with three layers, limb 0 is
  // reference 5. Both tables must have their final size before a reference is set.
  const int firstLimb = 2 + static_cast<int>(layers_.size());
  // The copy refers to the same limb controls as this record; they are not looked up in the remap.
  for (std::size_t i = 0; i < limbs_.size(); ++i)
    if (limbs_[i]->limb) copy->ReplaceReference(firstLimb + static_cast<int>(i), limbs_[i]->limb);
  copy->ikTargetNames_ = CopyStringTab(ikTargetNames_);
  copy->upNodeNames_ = CopyStringTab(upNodeNames_);
  return copy;
}

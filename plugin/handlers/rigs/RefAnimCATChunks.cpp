// The scene-file chunks of RefAnimCAT and its copy.
#include "handlers/rigs/RefAnimCAT.h"

#include "io/ILoad.h"
#include "io/ISave.h"

#include <cstring>

namespace {

// Appends the bytes of value to out.
template <class T>
void Put(std::vector<BYTE>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Reads the bytes of value from in at offset.
template <class T>
void Take(const BYTE* in, std::size_t offset, T& value) {
  std::memcpy(&value, in + offset, sizeof(T));
}

constexpr ULONG kSettingsBytes = 38;
constexpr ULONG kCountsBytes = 8;

} // namespace

IOResult RefAnimCAT::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res != IO_OK) return res;
  std::vector<BYTE> bytes;
  Put(bytes, overriddenParams_);
  Put(bytes, static_cast<int>(0)); // layer records
  Put(bytes, rootIndex22_);
  Put(bytes, rootIndex24_);
  Put(bytes, rigColoringMode_);
  Put(bytes, catMode_);
  Put(bytes, catUnits_);
  Put(bytes, trackDisplay_);
  Put(bytes, lengthAxis_);
  Put(bytes, hasOptionalNode_);
  Put(bytes, static_cast<int>(0)); // limb records
  Put(bytes, static_cast<int>(0)); // created IK targets
  Put(bytes, static_cast<int>(0)); // created up nodes
  ULONG nb = 0;
  isave->BeginChunk(kSettingsChunk);
  res = isave->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &nb);
  isave->EndChunk();
  if (res != IO_OK) return res;
  const int counts[2] = {rigNodeCount_, boneCount_};
  isave->BeginChunk(kCountsChunk);
  res = isave->Write(counts, sizeof(counts), &nb);
  isave->EndChunk();
  return res;
}

IOResult RefAnimCAT::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG nb = 0;
    switch (iload->CurChunkID()) {
    case kBaseChunksWrapper: res = RefAnim::Load(iload); break;
    case kSettingsChunk: {
      BYTE bytes[kSettingsBytes];
      res = iload->Read(bytes, kSettingsBytes, &nb);
      if (res != IO_OK) break;
      Take(bytes, 0, overriddenParams_);
      Take(bytes, 6, rootIndex22_);
      Take(bytes, 10, rootIndex24_);
      Take(bytes, 14, rigColoringMode_);
      Take(bytes, 15, catMode_);
      Take(bytes, 16, catUnits_);
      Take(bytes, 20, trackDisplay_);
      Take(bytes, 21, lengthAxis_);
      Take(bytes, 22, hasOptionalNode_);
      break;
    }
    case kCountsChunk: {
      int counts[2] = {0, 0};
      res = iload->Read(counts, kCountsBytes, &nb);
      if (res == IO_OK) {
        rigNodeCount_ = counts[0];
        boneCount_ = counts[1];
      }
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
  return copy;
}

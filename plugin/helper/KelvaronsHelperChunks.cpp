// The helper's scene-file chunks: counts and names only; the records, the
// block and the layers are saved by the reference system as its references.
#include "helper/KelvaronsHelper.h"

#include "helper/RefLayer.h"
#include "helper/RenamedLayer.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "scene/LayerManager.h"
#include "util/ChunkIo.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A count beyond this is damage, not a scene: reading it would only
// allocate.
constexpr int kMaxLoadedCount = 1 << 20;
// Each layer slot gets an entry of its own before any reference arrives, so
// a bare count would cost far more than the node and material slots; a
// scene's layers are counted in hundreds, not in tens of thousands.
constexpr int kMaxLoadedLayerSlots = 1 << 16;

IOResult ReadCount(ILoad* iload, int& count, int most = kMaxLoadedCount) {
  IOResult res = ReadInt(iload, count);
  if (res == IO_OK && (count < 0 || count > most)) res = IO_ERROR;
  return res;
}

template <typename T> void SizeWithNulls(Tab<T*>& table, int count) {
  table.SetCount(count);
  for (int i = 0; i < count; ++i) table[i] = nullptr;
}

IOResult ReadRenamedLayer(ILoad* iload, RenamedLayer& entry) {
  IOResult res = ReadSubChunk(iload, [&] { return ReadString(iload, entry.oldName); });
  if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadString(iload, entry.newName); });
  if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadInt(iload, entry.absolute); });
  return res;
}

} // namespace

IOResult KelvaronsHelper::Save(ISave* isave) {
  IOResult res = WriteBytes(isave, kVersionChunk, &kVersion, sizeof(kVersion));
  const DWORD time[2] = {fileTime.dwLowDateTime, fileTime.dwHighDateTime};
  if (res == IO_OK) res = WriteBytes(isave, kFileTimeChunk, time, sizeof(time));
  if (res == IO_OK) res = WriteInt(isave, kRefNodeCountChunk, refNodes.Count());
  if (res == IO_OK) res = WriteInt(isave, kRefMaterialCountChunk, refMaterials.Count());
  if (res == IO_OK) res = WriteInt(isave, kNodesToDeleteCountChunk, NodesToDelete.Count());
  for (int i = 0; res == IO_OK && i < NodesToDelete.Count(); ++i)
    res = WriteString(isave, kNodeToDeleteChunk, NodesToDelete[i] ? *NodesToDelete[i] : MSTR());
  if (res == IO_OK) res = WriteInt(isave, kRenamedLayerCountChunk, renamedLayers.Count());
  for (int i = 0; res == IO_OK && i < renamedLayers.Count(); ++i) {
    const RenamedLayer empty;
    const RenamedLayer& entry = renamedLayers[i] ? *renamedLayers[i] : empty;
    isave->BeginChunk(kRenamedLayerChunk);
    res = WriteString(isave, 0, entry.oldName);
    if (res == IO_OK) res = WriteString(isave, 1, entry.newName);
    if (res == IO_OK) res = WriteInt(isave, 1, entry.absolute);
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInt(isave, kRefLayerCountChunk, refLayers.Count());
  // Every entry gets its name, also one whose layer is gone: a reader pairs
  // the names with the layer slots by position.
  for (int i = 0; res == IO_OK && i < refLayers.Count(); ++i)
    res = WriteString(isave, kRefLayerNameChunk, refLayers[i] ? refLayers[i]->name : MSTR());
  return res;
}

IOResult KelvaronsHelper::Load(ILoad* iload) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  if (iload->CurChunkID() != kVersionChunk) return IO_ERROR;
  float version = 0.0f;
  ULONG nb = 0;
  res = iload->Read(&version, sizeof(version), &nb);
  if (res == IO_OK) res = iload->CloseChunk();

  int layerCount = -1;
  std::vector<MSTR> layerNames;
  while (res == IO_OK) {
    res = iload->OpenChunk();
    if (res != IO_OK) break;
    int count = 0;
    switch (iload->CurChunkID()) {
    case kRefNodeCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK) SizeWithNulls(refNodes, count);
      break;
    case kRefMaterialCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK) SizeWithNulls(refMaterials, count);
      break;
    case kNodesToDeleteCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK) NodesToDelete.Resize(count);
      break;
    case kRenamedLayerCountChunk:
      res = ReadCount(iload, count);
      if (res == IO_OK) renamedLayers.Resize(count);
      break;
    case kRefLayerCountChunk:
      res = ReadCount(iload, layerCount, kMaxLoadedLayerSlots);
      break;
    case kNodeToDeleteChunk: {
      MSTR name;
      res = ReadString(iload, name);
      if (res == IO_OK) {
        MSTR* entry = new MSTR(name);
        NodesToDelete.Append(1, &entry);
      }
      break;
    }
    case kRenamedLayerChunk: {
      auto entry = std::make_unique<RenamedLayer>();
      res = ReadRenamedLayer(iload, *entry);
      if (res == IO_OK) {
        RenamedLayer* kept = entry.release();
        renamedLayers.Append(1, &kept);
      }
      break;
    }
    case kRefLayerNameChunk: {
      MSTR name;
      res = ReadString(iload, name);
      if (res == IO_OK) layerNames.push_back(name);
      break;
    }
    case kFileTimeChunk: {
      DWORD time[2] = {0, 0};
      res = iload->Read(time, sizeof(time), &nb);
      if (res == IO_OK) fileTime = FILETIME{time[0], time[1]};
      break;
    }
    default:
      break;
    }
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
  }
  if (res != IO_END) {
    // A failed read leaves no partial name or rename list behind.
    for (int i = 0; i < NodesToDelete.Count(); ++i) delete NodesToDelete[i];
    NodesToDelete.ZeroCount();
    for (int i = 0; i < renamedLayers.Count(); ++i) delete renamedLayers[i];
    renamedLayers.ZeroCount();
    return res;
  }

  // One entry per layer slot the file announced (every slot has its
  // reference, whether or not it holds a layer).
  const int entries = std::max(layerCount, static_cast<int>(layerNames.size()));
  for (int i = 0; i < entries; ++i) {
    auto* entry = new RefLayer;
    if (static_cast<int>(layerNames.size()) == entries) entry->name = layerNames[static_cast<std::size_t>(i)];
    refLayers.Append(1, &entry);
  }
  if (static_cast<int>(layerNames.size()) < entries) {
    // Written before every entry had its name: the names belong, in order, to
    // the entries whose layer was saved, which shows only once the references
    // are restored. Entries left without a name are dropped by the next prune.
    iload->RegisterPostLoadCallback([this, names = std::move(layerNames)] {
      std::size_t next = 0;
      for (int i = 0; i < refLayers.Count() && next < names.size(); ++i)
        if (refLayers[i] && refLayers[i]->layer) refLayers[i]->name = names[next++];
    });
  }
  return IO_OK;
}

// The list controller record in a scene file. Counts only reserve room, at
// most kMaxReservedEntries and nothing for a negative count, so that a
// damaged file cannot make the load allocate by its numbers; entries are read
// one chunk each, their sub-chunks by position.
#include "handlers/rigs/RefAnimListCtrl.h"

#include "io/ILoad.h"
#include "io/ISave.h"
#include "util/ChunkIo.h"

#include <algorithm>

namespace {

constexpr int kMaxReservedEntries = 1024;

std::size_t Room(int count) { return static_cast<std::size_t>(std::clamp(count, 0, kMaxReservedEntries)); }

} // namespace

IOResult RefAnimListCtrl::Save(ISave* isave) {
  IOResult res = SaveBaseChunksWrapped(isave);
  if (res == IO_OK) res = WriteInts(isave, kActiveChunk, {activeIndex_, activeChanged_});
  if (res == IO_OK) res = WriteString(isave, kActiveNameChunk, activeName_);
  if (res == IO_OK) res = WriteInts(isave, kRenamedCountChunk, {static_cast<int>(tables_.renamed.size())});
  for (const RenamedCtrl& r : tables_.renamed) {
    if (res != IO_OK) break;
    isave->BeginChunk(kRenamedChunk);
    res = WriteString(isave, 0x00, r.oldName);
    if (res == IO_OK) res = WriteInts(isave, 0x01, {r.index});
    if (res == IO_OK) res = WriteString(isave, 0x02, r.newName);
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInts(isave, kDeletedCountChunk, {static_cast<int>(tables_.deleted.size())});
  for (const DeletedCtrl& d : tables_.deleted) {
    if (res != IO_OK) break;
    isave->BeginChunk(kDeletedChunk);
    res = WriteString(isave, 0x00, d.name);
    if (res == IO_OK) res = WriteInts(isave, 0x01, {d.index});
    isave->EndChunk();
  }
  if (res == IO_OK) res = WriteInts(isave, kAddedCountChunk, {static_cast<int>(tables_.added.size())});
  for (const AddedCtrl& a : tables_.added) {
    if (res != IO_OK) break;
    isave->BeginChunk(kAddedChunk);
    res = WriteString(isave, 0x00, a.name);
    if (res == IO_OK) res = WriteInts(isave, 0x01, {a.index});
    isave->EndChunk();
  }
  // The watched entries are only worth keeping with the merged list itself,
  // which a reference that does not persist leaves out of the file.
  if (res == IO_OK && IsPersistReference()) {
    res = WriteInts(isave, kMonitoredCountChunk, {static_cast<int>(tables_.monitored.size())});
    for (const MonitoredCtrl& m : tables_.monitored)
      if (res == IO_OK) res = WriteInts(isave, kMonitoredChunk, {m.index, m.addedIndex, m.renamedIndex});
  }
  return res;
}

IOResult RefAnimListCtrl::LoadOwnChunk(ILoad* iload, USHORT id) {
  int count = 0;
  switch (id) {
  case kBaseChunksWrapper: return RefAnim::Load(iload);
  case kActiveChunk: {
    IOResult res = ReadInt(iload, activeIndex_);
    if (res == IO_OK) res = ReadInt(iload, activeChanged_);
    return res;
  }
  case kActiveNameChunk: return ReadString(iload, activeName_);
  case kRenamedCountChunk:
  case kDeletedCountChunk:
  case kAddedCountChunk:
  case kMonitoredCountChunk: {
    const IOResult res = ReadInt(iload, count);
    if (res != IO_OK) return res;
    if (id == kRenamedCountChunk) {
      tables_.renamed.clear();
      tables_.renamed.reserve(Room(count));
    } else if (id == kDeletedCountChunk) {
      tables_.deleted.clear();
      tables_.deleted.reserve(Room(count));
    } else if (id == kAddedCountChunk) {
      for (std::size_t p = tables_.added.size(); p-- > 0;) EraseAdded(p);
      tables_.added.reserve(Room(count));
    } else {
      tables_.monitored.clear();
      tables_.monitored.reserve(Room(count));
    }
    return res;
  }
  case kRenamedChunk: {
    RenamedCtrl r;
    IOResult res = ReadSubChunk(iload, [&] { return ReadString(iload, r.oldName); });
    if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadInt(iload, r.index); });
    if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadString(iload, r.newName); });
    if (res == IO_OK) tables_.renamed.push_back(std::move(r));
    return res;
  }
  case kDeletedChunk: {
    DeletedCtrl d;
    IOResult res = ReadSubChunk(iload, [&] { return ReadString(iload, d.name); });
    if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadInt(iload, d.index); });
    if (res == IO_OK) tables_.deleted.push_back(std::move(d));
    return res;
  }
  case kAddedChunk: {
    // The controller arrives as reference 2 + position once the file's
    // references are set.
    AddedCtrl a;
    IOResult res = ReadSubChunk(iload, [&] { return ReadString(iload, a.name); });
    if (res == IO_OK) res = ReadSubChunk(iload, [&] { return ReadInt(iload, a.index); });
    if (res == IO_OK) tables_.added.push_back(std::move(a));
    return res;
  }
  case kMonitoredChunk: {
    MonitoredCtrl m;
    IOResult res = ReadInt(iload, m.index);
    if (res == IO_OK) res = ReadInt(iload, m.addedIndex);
    if (res == IO_OK) res = ReadInt(iload, m.renamedIndex);
    if (res == IO_OK) tables_.monitored.push_back(std::move(m));
    return res;
  }
  default: return IO_OK;
  }
}

IOResult RefAnimListCtrl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    res = LoadOwnChunk(iload, iload->CurChunkID());
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) break;
  }
  if (res == IO_END) {
    // The list's own entries may take their controllers after this record
    // took the list: the watched entries are filled in once all are set.
    const AnimHandle handle = Animatable::GetHandleByAnim(this);
    iload->RegisterPostLoadCallback([handle] {
      if (auto* record = dynamic_cast<RefAnimListCtrl*>(Animatable::GetAnimByHandle(handle)))
        record->RefreshMonitored();
    });
    return IO_OK;
  }
  tables_.renamed.clear();
  tables_.deleted.clear();
  for (std::size_t p = tables_.added.size(); p-- > 0;) EraseAdded(p);
  return res;
}

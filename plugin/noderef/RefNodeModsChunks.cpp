// Scene-file chunks of a RefNode's modifier records: the monitored counts,
// one chunk per entry (an empty one for an entry that a non-persistent
// reference leaves to the file), and the deletion, rename and switch records.
// The entries' modifiers are references of the record, saved by the
// reference system.
#include "noderef/RefNode.h"

#include "core/Matrix3.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "objects/ModContext.h"
#include "objects/Modifier.h"
#include "util/ChunkIo.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

static_assert(sizeof(Matrix3) == 52, "the chunk holds the host's 52-byte matrix");
static_assert(sizeof(Box3) == 24, "the chunk holds two corners of three floats");

// No real record reaches this many entries; more is damage.
constexpr int kMaxModRecords = 1 << 20;

constexpr USHORT kStateChunk = 0;
constexpr USHORT kNameChunk = 1;
constexpr USHORT kContextChunk = 2;
constexpr USHORT kRecordNameChunk = 0;
constexpr USHORT kRecordIndexChunk = 1;
constexpr USHORT kRecordExtraChunk = 2;

IOResult SaveEntry(ISave* isave, const RefModifier& entry) {
  IOResult res = WriteBytes(isave, kStateChunk, &entry.state, 1);
  if (res == IO_OK) res = WriteString(isave, kNameChunk, entry.name);
  if (res == IO_OK && entry.modContext) {
    const Matrix3 tm = entry.modContext->tm ? *entry.modContext->tm : Matrix3(1);
    const Box3 box = entry.modContext->box ? *entry.modContext->box : Box3();
    ULONG nb = 0;
    isave->BeginChunk(kContextChunk);
    res = isave->Write(&tm, sizeof tm, &nb);
    if (res == IO_OK) res = isave->Write(&box, sizeof box, &nb);
    isave->EndChunk();
  }
  return res;
}

IOResult LoadEntry(ILoad* iload, RefModifier& entry) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kStateChunk: res = ReadValue(iload, entry.state); break;
    case kNameChunk: res = ReadString(iload, entry.name); break;
    case kContextChunk:
      delete entry.modContext;
      entry.modContext = new ModContext(new Matrix3(1), new Box3(), nullptr);
      res = ReadValue(iload, *entry.modContext->tm);
      if (res == IO_OK) res = ReadValue(iload, *entry.modContext->box);
      break;
    default: break;
    }
    const IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// The sub-chunks of a change record, in the written order.
IOResult OpenNext(ILoad* iload) { return iload->OpenChunk(); }

template <typename Record, typename Extra>
IOResult LoadRecord(ILoad* iload, Tab<Record*>& list, Extra extra) {
  // Owned here until the list takes it: a read may also throw.
  auto record = std::make_unique<Record>();
  IOResult res = OpenNext(iload);
  if (res == IO_OK) res = ReadString(iload, record->name);
  if (res == IO_OK) res = iload->CloseChunk();
  if (res == IO_OK) res = OpenNext(iload);
  if (res == IO_OK) res = ReadValue(iload, record->index);
  if (res == IO_OK) res = iload->CloseChunk();
  if (res == IO_OK) res = extra(*record);
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  list.Append(record.release());
  return IO_OK;
}

template <typename Record, typename Extra>
IOResult SaveRecords(ISave* isave, USHORT listId, USHORT recordId, const Tab<Record*>& list, Extra extra) {
  if (list.Count() == 0) return IO_OK;
  const int count = list.Count();
  IOResult res = WriteBytes(isave, listId, &count, sizeof count);
  for (Record* record : list) {
    if (!record || res != IO_OK) continue;
    isave->BeginChunk(recordId);
    res = WriteString(isave, kRecordNameChunk, record->name);
    if (res == IO_OK) res = WriteBytes(isave, kRecordIndexChunk, &record->index, sizeof record->index);
    if (res == IO_OK) res = extra(*record);
    isave->EndChunk();
  }
  return res;
}

IOResult ReadReservedCount(ILoad* iload) {
  int count = 0;
  const IOResult res = ReadValue(iload, count);
  return res == IO_OK && (count < 0 || count > kMaxModRecords) ? IO_ERROR : res;
}

} // namespace

IOResult RefNode::SaveModChunks(ISave* isave) {
  IOResult res = IO_OK;
  const bool persist = IsPersistReference() != 0;
  if (persist) {
    const int counts[2] = {wsModCount_, osModCount_};
    res = WriteBytes(isave, kModCountsChunk, counts, sizeof counts);
  }
  auto saveList = [&](const RefModifierList& list, USHORT listId, USHORT entryId, USHORT nullId) {
    if (res != IO_OK || list.Count() == 0) return;
    const int count = list.Count();
    res = WriteBytes(isave, listId, &count, sizeof count);
    for (RefModifier* entry : list) {
      if (res != IO_OK) return;
      // A source entry of a reference that does not persist is the file's:
      // only its place is kept.
      if (entry && (entry->state != ModStateSource || persist)) {
        isave->BeginChunk(entryId);
        res = SaveEntry(isave, *entry);
        isave->EndChunk();
      } else {
        isave->BeginChunk(nullId);
        isave->EndChunk();
      }
    }
  };
  saveList(wsRefMods_, kWSRefModsChunk, kWSRefModChunk, kWSNullRefModChunk);
  saveList(osRefMods_, kOSRefModsChunk, kOSRefModChunk, kOSNullRefModChunk);
  auto none = [](const auto&) { return IO_OK; };
  if (res == IO_OK) res = SaveRecords(isave, kDeletedModsChunk, kDeletedModChunk, RareLists().deletedMods, none);
  if (res == IO_OK)
    res = SaveRecords(isave, kRenamedModsChunk, kRenamedModChunk, RareLists().renamedMods,
                      [isave](const ModChangedName& r) { return WriteString(isave, kRecordExtraChunk, r.newName); });
  if (res == IO_OK)
    res = SaveRecords(isave, kToggledModsChunk, kToggledModChunk, RareLists().toggledMods, [isave](const ModChangedToggles& t) {
      return WriteBytes(isave, kRecordExtraChunk, &t.toggles, 1);
    });
  return res;
}

IOResult RefNode::LoadModChunk(ILoad* iload, USHORT id) {
  switch (id) {
  case kModCountsChunk: {
    IOResult res = ReadValue(iload, wsModCount_);
    return res == IO_OK ? ReadValue(iload, osModCount_) : res;
  }
  case kWSRefModsChunk:
  case kOSRefModsChunk:
  case kDeletedModsChunk:
  case kRenamedModsChunk:
  case kToggledModsChunk: return ReadReservedCount(iload);
  case kWSRefModChunk:
  case kOSRefModChunk: {
    auto* entry = new RefModifier;
    ModList(id == kWSRefModChunk).Append(entry);
    return LoadEntry(iload, *entry);
  }
  case kWSNullRefModChunk:
  case kOSNullRefModChunk: ModList(id == kWSNullRefModChunk).Append(nullptr); return IO_OK;
  case kDeletedModChunk:
    return LoadRecord(iload, RareListsToChange().deletedMods, [](ModDeleted&) { return IO_OK; });
  case kRenamedModChunk:
    return LoadRecord(iload, RareListsToChange().renamedMods, [iload](ModChangedName& r) {
      IOResult res = OpenNext(iload);
      if (res == IO_OK) res = ReadString(iload, r.newName);
      return res == IO_OK ? iload->CloseChunk() : res;
    });
  case kToggledModChunk:
    return LoadRecord(iload, RareListsToChange().toggledMods, [iload](ModChangedToggles& t) {
      IOResult res = OpenNext(iload);
      if (res == IO_OK) res = ReadValue(iload, t.toggles);
      return res == IO_OK ? iload->CloseChunk() : res;
    });
  default: return IO_OK;
  }
}

void RefNode::RestoreModEntriesFromStack() {
  // Switches: what the modifier shows now is what the record last saw (a
  // local switch has its own record), so the next collect learns nothing
  // that was not changed.
  std::vector<RefModifier*> files;
  for (const bool worldSpace : {true, false})
    for (RefModifier* entry : ModList(worldSpace)) {
      if (!entry || entry->IsSeparator()) continue;
      if (Modifier* mod = StandInModifier(entry->mod)) entry->toggles = GetModifierToggles(mod);
      if (entry->state == ModStateSource && entry->mod) files.push_back(entry);
    }
  // Indices count the file's modifiers from the bottom: the file's own
  // entries in stack order, leaving out the places of the file's modifiers
  // the user deleted, so change records match their entries again and a
  // new record names the right one of two same-named modifiers.
  std::vector<int> deleted;
  for (ModDeleted* d : RareLists().deletedMods)
    if (d && d->index >= 0) deleted.push_back(d->index);
  int index = 0;
  for (auto it = files.rbegin(); it != files.rend(); ++it, ++index) {
    while (std::find(deleted.begin(), deleted.end(), index) != deleted.end()) ++index;
    (*it)->index = index;
  }
}

bool RefNode::IsModChunk(USHORT id) {
  return (id >= kWSRefModsChunk && id <= kToggledModChunk && id != 0x1B) || id == kModCountsChunk;
}

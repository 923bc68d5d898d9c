/*
 * Writes a list of records as a count followed by a kind and a body for each, and reads it back by
 * making a record from the kind before that record loads its own body. The list owns its records,
 * so clearing it deletes them.
 */
#include "handlers/objects/Pblock2ParamList.h"

#include "util/ChunkIo.h"

#include <algorithm>

namespace {

// A saved count only reserves room: a damaged file must not make the
// reservation itself fail.
constexpr int kMaxReservedRecords = 4096;

IOResult ReadIntChunk(ILoad* iload, int& value) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  res = ReadInt(iload, value);
  // The chunk is closed even after a failed read, so the caller's chunk nesting stays level. The
  // read error wins over the close error.
  const IOResult closed = iload->CloseChunk();
  return res != IO_OK ? res : closed;
}

} // namespace

IOResult SaveParamList(ISave* isave, const ParamList& list) {
  IOResult res = WriteInt(isave, 0, list.Count());
  for (int i = 0; i < list.Count() && res == IO_OK; ++i) {
    res = WriteInt(isave, 1, list[i]->Kind());
    if (res != IO_OK) break;
    isave->BeginChunk(2);
    res = list[i]->Save(isave);
    // Closed whatever Save answered, so begin and end stay paired; the loop condition then stops
    // on the error.
    isave->EndChunk();
  }
  return res;
}

IOResult LoadParamList(ILoad* iload, ParamList& list) {
  int count = 0;
  IOResult res = ReadIntChunk(iload, count);
  if (res != IO_OK) return res;
  // A list of 2 with a saved count of 10000 gets room for 4098 and Append grows it for the rest. A
  // negative count reserves nothing and ends as a successful load of no records.
  list.Resize(list.Count() + std::clamp(count, 0, kMaxReservedRecords));
  for (int i = 0; i < count; ++i) {
    int kind = 0;
    if ((res = ReadIntChunk(iload, kind)) != IO_OK) return res;
    if ((res = iload->OpenChunk()) != IO_OK) return res;
    Pblock2Param* record = MakeParamRecordByKind(kind);
    res = record->Load(iload);
    if (res != IO_OK) {
      delete record;
      iload->CloseChunk();
      return res;
    }
    list.Append(record);
    if ((res = iload->CloseChunk()) != IO_OK) return res;
  }
  return IO_OK;
}

void ClearParamList(ParamList& list) {
  for (Pblock2Param* record : list) delete record;
  list.ZeroCount();
}

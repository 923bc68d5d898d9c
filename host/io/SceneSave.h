// The ISave handed to each object's Save by the scene writer: the object's
// chunks go into the file's chunk writer, inside the object's data chunk.
// Guards the file against a misbehaving Save: data written outside of a
// chunk, a chunk closed that the object did not open, or chunks left open
// are recorded as the object's error instead of corrupting the file.
#pragma once

#include "ChunkWriter.h"
#include "ISave.h"
#include "SavedObjectIds.h"

#include <string>

class SceneSave : public ISave {
public:
  // ids: the index of every object the file saves. Both must outlive this.
  SceneSave(ChunkWriter& writer, const SavedObjectIds& ids, std::wstring fileName);

  void BeginChunk(USHORT id) override;
  void EndChunk() override;
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nb) override;
  IOResult WriteWString(const wchar_t* str) override;
  IOResult WriteCString(const char* str) override;
  IOResult WriteChunk(USHORT id, const void* buf, ULONG nbytes) override;
  IOResult WriteChunks(const BYTE* chunks, ULONG nbytes) override;
  ULONG GetRefID(void* ptarg) override;
  const MCHAR* FileName() override { return fileName_.c_str(); }

  // Ends the object that is being saved: closes what it left open and
  // answers the first misuse of this object's Save, or an empty text.
  // Inline for the usual end, an object that closed what it opened and
  // misused nothing: the writer asks it of every object.
  std::wstring FinishObject() {
    if (depth_ == 0 && error_.empty() && !writer_.Failed()) return {};
    return FinishMisusedObject();
  }

private:
  std::wstring FinishMisusedObject();
  // Records what (the first misuse only) and answers IO_ERROR. Takes the
  // text as it is, so that a caller builds no string on its own path.
  IOResult Misuse(const wchar_t* what);

  ChunkWriter& writer_;
  const SavedObjectIds& ids_;
  std::wstring fileName_;
  int depth_ = 0; // chunks the current object has open
  std::wstring error_;
};

/*
 * Passes an object's chunk calls on to the shared ChunkWriter, while depth_ counts only the chunks
 * the object opened itself. The first misuse stays in error_ and makes later data writes answer
 * IO_ERROR, until FinishObject hands it over and clears it for the next object.
 */
#include "SceneSave.h"

#include <utility>

SceneSave::SceneSave(ChunkWriter& writer, const SavedObjectIds& ids, std::wstring fileName)
    : writer_(writer), ids_(ids), fileName_(std::move(fileName)) {}

IOResult SceneSave::Misuse(const wchar_t* what) {
  if (error_.empty()) error_ = what;
  return IO_ERROR;
}

void SceneSave::BeginChunk(USHORT id) {
  writer_.BeginChunk(id);
  ++depth_;
}

void SceneSave::EndChunk() {
  // At depth 0 the innermost open chunk is the scene writer's own, so passing this call on would
  // close that one.
  if (depth_ == 0) {
    Misuse(L"EndChunk without a chunk of its own open");
    return;
  }
  writer_.EndChunk();
  --depth_;
}

IOResult SceneSave::Write(const void* buf, ULONG nbytes, ULONG* nb) {
  // Cleared first, so that each failing return below reports zero bytes written.
  if (nb) *nb = 0;
  if (depth_ == 0) return Misuse(L"data written outside of any chunk");
  if (!error_.empty() || writer_.Write(buf, nbytes) != IO_OK) return IO_ERROR;
  if (nb) *nb = nbytes;
  return IO_OK;
}

IOResult SceneSave::WriteChunk(USHORT id, const void* buf, ULONG nbytes) {
  // After a misuse the object's save fails whatever follows: nothing more
  // need go into the stream.
  if (!error_.empty()) return IO_ERROR;
  // Needs no open chunk and leaves depth_ alone: the chunk goes in whole.
  return writer_.PutChunk(id, buf, nbytes);
}

IOResult SceneSave::WriteChunks(const BYTE* chunks, ULONG nbytes) {
  if (!error_.empty()) return IO_ERROR;
  return writer_.PutChunks(chunks, nbytes);
}

IOResult SceneSave::WriteWString(const wchar_t* str) {
  if (depth_ == 0) return Misuse(L"a string written outside of any chunk");
  if (!error_.empty()) return IO_ERROR;
  return writer_.PutWString(str ? str : L"");
}

IOResult SceneSave::WriteCString(const char* str) {
  if (depth_ == 0) return Misuse(L"a string written outside of any chunk");
  if (!error_.empty()) return IO_ERROR;
  return writer_.PutCString(str ? str : "");
}

ULONG SceneSave::GetRefID(void* ptarg) { return static_cast<ULONG>(ids_.Find(ptarg)); }

std::wstring SceneSave::FinishMisusedObject() {
  // Must precede the loop, which counts depth_ down to 0: with two chunks open the text says 2,
  // then both are closed. An earlier misuse keeps its place.
  if (depth_ != 0) Misuse((std::to_wstring(depth_) + L" chunk(s) left open").c_str());
  for (; depth_ > 0; --depth_) writer_.EndChunk();
  // A writer failure is reported only when the object misused nothing.
  if (error_.empty() && writer_.Failed()) error_ = writer_.Error();
  return std::exchange(error_, std::wstring());
}

// Runs an object's Save and Load through the scene writer's and reader's
// chunk streams, the way a scene file carries the object's own chunks.
#pragma once

#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The bytes an object's Save writes.
inline std::vector<BYTE> SaveChunks(ReferenceMaker& obj) {
  ChunkWriter writer;
  SavedObjectIds ids;
  SceneSave save(writer, ids, L"roundtrip.scene");
  obj.Save(&save);
  save.FinishObject();
  return writer.Bytes();
}

// Feeds bytes to an object's Load; answers its result.
inline IOResult LoadChunks(ReferenceMaker& obj, const std::vector<BYTE>& bytes) {
  const std::wstring fileName = L"roundtrip.scene";
  std::vector<std::function<void()>> postLoad;
  SceneLoad load(std::span<const BYTE>(bytes.data(), bytes.size()), 0, fileName, postLoad);
  return obj.Load(&load);
}

// An ILoad that hands on the basic calls of a SceneLoad and leaves the
// one-step ones (ReadChunk, ChunksAhead) to ILoad's own making of them: an
// object's Load through it reads chunk by chunk.
class BasicLoad : public ILoad {
public:
  explicit BasicLoad(SceneLoad& load) : load_(load) {}
  IOResult OpenChunk() override { return load_.OpenChunk(); }
  USHORT CurChunkID() override { return load_.CurChunkID(); }
  ULONG CurChunkLength() override { return load_.CurChunkLength(); }
  IOResult CloseChunk() override { return load_.CloseChunk(); }
  IOResult Read(void* buf, ULONG nbytes, ULONG* nb) override { return load_.Read(buf, nbytes, nb); }
  IOResult ReadWStringChunk(wchar_t** buf) override { return load_.ReadWStringChunk(buf); }
  IOResult ReadCStringChunk(char** buf) override { return load_.ReadCStringChunk(buf); }
  void RegisterPostLoadCallback(std::function<void()> proc) override { load_.RegisterPostLoadCallback(std::move(proc)); }
  void ResolveRefID(ULONG refId, std::function<void(ReferenceTarget*)> take) override {
    load_.ResolveRefID(refId, std::move(take));
  }
  const MCHAR* FileName() override { return load_.FileName(); }
  std::size_t FileLength() override { return load_.FileLength(); }

private:
  SceneLoad& load_;
};

// What an object's Load made of bytes: its answer, the stream's error and
// what the object saves afterwards.
struct LoadOutcome {
  IOResult res;
  std::wstring error;
  std::vector<BYTE> saved;
};

// Feeds bytes to a fresh object's Load, through the scene reader's stream
// (oneStep) or chunk by chunk through BasicLoad; make makes the object.
template <class Make>
LoadOutcome LoadOutcomeOf(Make make, const std::vector<BYTE>& bytes, bool oneStep) {
  const std::wstring fileName = L"roundtrip.scene";
  std::vector<std::function<void()>> postLoad;
  SceneLoad load(std::span<const BYTE>(bytes.data(), bytes.size()), 0, fileName, postLoad);
  BasicLoad basic(load);
  ReferenceMaker* obj = make();
  LoadOutcome out;
  out.res = obj->Load(oneStep ? static_cast<ILoad*>(&load) : &basic);
  out.error = load.Error();
  out.saved = SaveChunks(*obj);
  obj->DeleteThis();
  return out;
}

// A run of chunks for an object's Load, named for the failure message.
struct ChunkRun {
  const char* what;
  std::initializer_list<std::vector<BYTE>> chunks;
};

// Expects an object's Load to answer, report and keep the same for each run
// through the one-step reads as chunk by chunk.
template <class Make>
void ExpectOneStepAsByChunk(Make make, std::span<const ChunkRun> runs) {
  for (const ChunkRun& run : runs) {
    std::vector<BYTE> bytes;
    for (const std::vector<BYTE>& b : run.chunks) bytes.insert(bytes.end(), b.begin(), b.end());
    const LoadOutcome oneStep = LoadOutcomeOf(make, bytes, true);
    const LoadOutcome byChunk = LoadOutcomeOf(make, bytes, false);
    EXPECT_EQ(oneStep.res, byChunk.res) << run.what;
    EXPECT_EQ(oneStep.error, byChunk.error) << run.what;
    EXPECT_EQ(oneStep.saved, byChunk.saved) << run.what;
  }
}

// One chunk of id holding the given bytes, as a writer lays it out.
inline std::vector<BYTE> OneChunk(USHORT id, const std::vector<BYTE>& content) {
  ChunkWriter writer;
  writer.BeginChunk(id);
  writer.Write(content.data(), content.size());
  writer.EndChunk();
  return writer.Bytes();
}

// One chunk of id holding a wide string, as a writer lays it out.
inline std::vector<BYTE> OneWStringChunk(USHORT id, const wchar_t* text) {
  ChunkWriter writer;
  writer.BeginChunk(id);
  writer.PutWString(text);
  writer.EndChunk();
  return writer.Bytes();
}

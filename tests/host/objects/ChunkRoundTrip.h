// Runs an object's Save and Load through the scene writer's and reader's
// chunk streams, the way a scene file carries the object's own chunks.
#pragma once

#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"

#include <functional>
#include <string>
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

// One chunk of id holding the given bytes, as a writer lays it out.
inline std::vector<BYTE> OneChunk(USHORT id, const std::vector<BYTE>& content) {
  ChunkWriter writer;
  writer.BeginChunk(id);
  writer.Write(content.data(), content.size());
  writer.EndChunk();
  return writer.Bytes();
}

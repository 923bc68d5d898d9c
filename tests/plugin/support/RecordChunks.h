// A record's scene-file chunks in memory: what its Save writes, and its Load
// run over given bytes, without a scene file around them.
#pragma once

#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"
#include "refs/ReferenceMaker.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

inline std::vector<BYTE> SavedChunks(ReferenceMaker& record) {
  ChunkWriter writer;
  SavedObjectIds ids;
  SceneSave save(writer, ids, L"memory");
  EXPECT_EQ(record.Save(&save), IO_OK);
  EXPECT_TRUE(save.FinishObject().empty());
  return writer.Bytes();
}

inline IOResult LoadChunks(ReferenceMaker& record, const std::vector<BYTE>& bytes) {
  std::vector<std::function<void()>> postLoad;
  const std::wstring name = L"memory";
  SceneLoad load(std::span<const BYTE>(bytes.data(), bytes.size()), 0, name, postLoad);
  return record.Load(&load);
}

// The skin modifier's per-node weights in scene files: they come back as
// written, and a points chunk whose counts ask for more than it holds fails
// the load before anything is allocated for them.
#include "ChunkRoundTrip.h"

#include "objects/SkinModifier.h"

#include <gtest/gtest.h>


namespace {

constexpr USHORT kPointsChunk = 0x0120;

IOResult LoadPoints(SkinModifier& skin, const std::vector<BYTE>& bytes, LocalModData*& ld) {
  const std::wstring fileName = L"roundtrip.scene";
  std::vector<std::function<void()>> postLoad;
  SceneLoad load(std::span<const BYTE>(bytes.data(), bytes.size()), 0, fileName, postLoad);
  return skin.LoadLocalData(&load, &ld);
}

void Put(std::vector<BYTE>& bytes, const void* value, std::size_t size) {
  const auto* p = static_cast<const BYTE*>(value);
  bytes.insert(bytes.end(), p, p + size);
}

std::vector<BYTE> Words(std::initializer_list<DWORD> words) {
  std::vector<BYTE> bytes;
  for (DWORD w : words) Put(bytes, &w, sizeof w);
  return bytes;
}

TEST(SkinModifier, PointsComeBackAsWrittenAndOversizedCountsFailTheLoad) {
  auto* skin = new SkinModifier;
  {
    SkinPointsData written({{{0, 1.0f}}, {}, {{1, 0.25f}, {0, 0.75f}}});
    ChunkWriter writer;
    std::unordered_map<const void*, int> ids;
    SceneSave save(writer, ids, L"roundtrip.scene");
    ASSERT_EQ(skin->SaveLocalData(&save, &written), IO_OK);
    LocalModData* ld = nullptr;
    ASSERT_EQ(LoadPoints(*skin, writer.Bytes(), ld), IO_OK);
    auto* read = dynamic_cast<SkinPointsData*>(ld);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->points, written.points);
    ld->DeleteThis();
  }
  struct Row {
    const char* name;
    std::vector<BYTE> content;
  };
  const Row rows[] = {
      {"a point count beyond the chunk", Words({0x40000000u})},
      {"a weight count beyond the chunk", Words({1u, 0x20000000u})},
      {"a weight cut short", Words({1u, 1u, 0u})},
      {"no point count", {}},
  };
  for (const Row& row : rows) {
    LocalModData* ld = nullptr;
    EXPECT_NE(LoadPoints(*skin, OneChunk(kPointsChunk, row.content), ld), IO_OK) << row.name;
    EXPECT_EQ(ld, nullptr) << row.name;
  }
  skin->MaybeAutoDelete();
}

} // namespace

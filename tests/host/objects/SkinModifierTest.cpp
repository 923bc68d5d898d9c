// The skin modifier's per-node weights in scene files: they come back as
// written, and a points chunk whose counts ask for more than it holds fails
// the load before anything is allocated for them. A copy of a skin keeps its
// bone list place for place.
#include "ChunkRoundTrip.h"
#include "ObjectSceneFixture.h"

#include "objects/BoxObject.h"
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
    SavedObjectIds ids;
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

class SkinCopyTest : public ObjectSceneTest {};

// The points name their bones by place, so a copy whose list closed up
// around a deleted bone would weight every later point by the wrong bone.
TEST_F(SkinCopyTest, ACopyKeepsTheBoneListPlaceForPlaceAroundADeletedBone) {
  INode* crate = MakeNode(L"Crate", new BoxObject());
  INode* b1 = MakeNode(L"B1", new BoxObject());
  INode* b2 = MakeNode(L"B2", new BoxObject());
  INode* b3 = MakeNode(L"B3", new BoxObject());
  auto* skin = new SkinModifier();
  ASSERT_TRUE(ip->AddModifier(*crate, *skin));
  skin->SetBones({b1, b2, b3});
  ASSERT_TRUE(skin->SetPoints(crate, {{{2, 1.0f}}}));
  ip->DeleteNode(b1);
  ASSERT_EQ(skin->GetNumBones(), 3);
  ASSERT_EQ(skin->GetBone(0), nullptr);

  auto* copy = dynamic_cast<SkinModifier*>(CloneRefHierarchy(skin));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNumBones(), 3);
  EXPECT_EQ(copy->GetBone(0), nullptr);
  EXPECT_EQ(copy->GetBone(1), b2);
  EXPECT_EQ(copy->GetBone(2), b3);
  copy->MaybeAutoDelete();
}

} // namespace

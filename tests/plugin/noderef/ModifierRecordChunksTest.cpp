// The modifier records in a node record's chunks, byte for byte: where they
// sit among the record's chunks, what an entry writes (its placement only
// when it has one), the empty chunk that keeps the place of a file's entry
// for a reference that does not persist, and the records read back.
#include "ModifierRecordsFixture.h"
#include "plugin/support/RecordChunks.h"

#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"

#include <unordered_map>

namespace {

struct Chunk {
  USHORT id;
  std::vector<BYTE> data;
};

// The chunks at one level (16-bit id, 32-bit length whose top bit marks
// sub-chunks).
std::vector<Chunk> Chunks(const std::vector<BYTE>& bytes) {
  std::vector<Chunk> chunks;
  std::size_t at = 0;
  while (at + 6 <= bytes.size()) {
    const USHORT id = static_cast<USHORT>(bytes[at] | bytes[at + 1] << 8);
    const std::size_t length =
        (bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | static_cast<std::size_t>(bytes[at + 5]) << 24) &
        0x7FFFFFFFu;
    chunks.push_back({id, std::vector<BYTE>(bytes.begin() + at + 6, bytes.begin() + at + 6 + length)});
    at += 6 + length;
  }
  return chunks;
}

using ModifierRecordChunksTest = ModifierRecordsFixture;

TEST_F(ModifierRecordChunksTest, TheRecordsSitBetweenTheLocksAndTheLightCountAndReadBack) {
  INode* crate = WriteStackFile("source.kvs", [](INode* node) {
    Add(node, Named(new BendModifier, L"FileBottom"));
    Add(node, Named(new TaperModifier, L"FileTop"));
  });
  RefNode* record = KeepRecord(crate);
  auto* level = dynamic_cast<IDerivedObject*>(crate->GetObjectRef());
  Add(crate, Named(new BendModifier, L"Local"));
  ASSERT_TRUE(GetCOREInterface()->DeleteModifier(*crate, *level->GetModifier(2)));
  level->GetModifier(1)->SetName(L"Renamed");
  level->GetModifier(1)->DisableModInViews();
  record->CollectModifiers();
  ASSERT_EQ(RecordText(record), L"/Local,Renamed");

  std::vector<USHORT> ids;
  const std::vector<Chunk> chunks = Chunks(SavedChunks(*record));
  for (const Chunk& c : chunks) ids.push_back(c.id);
  const auto first = std::find(ids.begin(), ids.end(), RefNode::kOSRefModsChunk);
  ASSERT_NE(first, ids.end());
  EXPECT_EQ(std::vector<USHORT>(first, first + 10),
            (std::vector<USHORT>{RefNode::kOSRefModsChunk, RefNode::kOSRefModChunk, RefNode::kOSNullRefModChunk,
                                 RefNode::kDeletedModsChunk, RefNode::kDeletedModChunk, RefNode::kRenamedModsChunk,
                                 RefNode::kRenamedModChunk, RefNode::kToggledModsChunk, RefNode::kToggledModChunk,
                                 RefNode::kExclLightCountChunk}));
  EXPECT_EQ(std::find(ids.begin(), ids.end(), RefNode::kModCountsChunk), ids.end())
      << "the counts are kept for persistent references only";
  EXPECT_EQ(std::find(ids.begin(), ids.end(), RefNode::kWSRefModsChunk), ids.end()) << "no world-space entries";

  // The local entry: its state, its name, and its placement (a 52-byte
  // transform and a 24-byte box).
  const Chunk& local = chunks[static_cast<std::size_t>(first - ids.begin()) + 1];
  const std::vector<Chunk> parts = Chunks(local.data);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].id, 0);
  EXPECT_EQ(parts[0].data, (std::vector<BYTE>{ModStateLocal}));
  EXPECT_EQ(parts[1].id, 1);
  EXPECT_EQ(parts[2].id, 2);
  EXPECT_EQ(parts[2].data.size(), 76u);
  EXPECT_TRUE(chunks[static_cast<std::size_t>(first - ids.begin()) + 2].data.empty());

  RefNode loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*record)), IO_OK);
  const RefModifierList& os = loaded.GetOSRefMods();
  ASSERT_EQ(os.Count(), 2);
  ASSERT_NE(os[0], nullptr);
  EXPECT_EQ(os[0]->name, MSTR(L"Local"));
  EXPECT_EQ(os[0]->state, ModStateLocal);
  ASSERT_NE(os[0]->modContext, nullptr);
  EXPECT_TRUE(os[0]->modContext->tm->IsIdentity());
  EXPECT_EQ(os[1], nullptr);
  ASSERT_EQ(loaded.GetDeletedMods().Count(), 1);
  EXPECT_EQ(loaded.GetDeletedMods()[0]->name, MSTR(L"FileBottom"));
  EXPECT_EQ(loaded.GetDeletedMods()[0]->index, 0);
  ASSERT_EQ(loaded.GetRenamedMods().Count(), 1);
  EXPECT_EQ(loaded.GetRenamedMods()[0]->name, MSTR(L"FileTop"));
  EXPECT_EQ(loaded.GetRenamedMods()[0]->newName, MSTR(L"Renamed"));
  ASSERT_EQ(loaded.GetToggledMods().Count(), 1);
  EXPECT_EQ(loaded.GetToggledMods()[0]->toggles, kModToggleEnabled | kModToggleInRenders);
}

TEST_F(ModifierRecordChunksTest, ADamagedEntryLeavesNoHalfReadRecords) {
  ChunkWriter w;
  w.BeginChunk(RefNode::kOSRefModsChunk);
  w.PutI32(1);
  w.EndChunk();
  w.BeginChunk(RefNode::kOSRefModChunk);
  w.BeginChunk(2); // a placement cut short
  w.PutI32(7);
  w.EndChunk();
  w.EndChunk();
  RefNode loaded;
  EXPECT_NE(LoadChunks(loaded, w.Bytes()), IO_OK);
  EXPECT_EQ(loaded.GetOSRefMods().Count(), 0);
}

} // namespace

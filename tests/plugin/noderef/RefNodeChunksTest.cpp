// The record's scene-file chunks as bytes: which chunks a record writes and
// what a damaged or older file loads as.
#include "RefNodeFixture.h"
#include "plugin/support/RecordChunks.h"

#include <vector>

namespace {

class RefNodeChunksTest : public RefNodeFixture {
protected:
  // The ids and data of the top-level chunks (16-bit id, 32-bit length).
  struct Chunk {
    USHORT id;
    std::vector<BYTE> data;
  };
  static std::vector<Chunk> Chunks(const std::vector<BYTE>& bytes) {
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    while (at + 6 <= bytes.size()) {
      const USHORT id = static_cast<USHORT>(bytes[at] | bytes[at + 1] << 8);
      const std::size_t length = bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | bytes[at + 5] << 24;
      chunks.push_back({id, std::vector<BYTE>(bytes.begin() + at + 6, bytes.begin() + at + 6 + length)});
      at += 6 + length;
    }
    return chunks;
  }
  static std::vector<USHORT> Ids(const std::vector<Chunk>& chunks) {
    std::vector<USHORT> ids;
    for (const Chunk& c : chunks) ids.push_back(c.id);
    return ids;
  }

  // A file of the record with the selection sets indices under version.
  static std::vector<BYTE> SelectionSetFile(float version, const std::vector<int>& indices) {
    ChunkWriter w;
    w.BeginChunk(RefNode::kVersionChunk);
    w.PutFloat(version);
    w.EndChunk();
    w.BeginChunk(RefNode::kOverrideFlagsChunk);
    w.PutU32(OverrideSelectionSets);
    w.EndChunk();
    w.BeginChunk(RefNode::kSelectionSetsChunk);
    w.PutI32(static_cast<LONG>(indices.size()));
    for (int i : indices) w.PutI32(i);
    w.EndChunk();
    return w.Bytes();
  }
};

TEST_F(RefNodeChunksTest, AHiddenOnlyRecordWritesTheDisplayChunkAndNoOptionalOthers) {
  INode* crate = WriteSource();
  crate->SetVertexColorMapChannel(5); // before the record: captured, not learned
  RefNode* record = KeepRecord(crate);
  crate->Hide(TRUE);
  ASSERT_EQ(record->GetOverrideFlags(), static_cast<DWORD>(OverrideHidden));

  const std::vector<Chunk> chunks = Chunks(SavedChunks(*record));
  EXPECT_EQ(Ids(chunks), (std::vector<USHORT>{0, 7, 8, 10, 17, 0x29, 0x22, 0x2A, 0x2C}));
  // The whole display word and both display values go with the hidden bit.
  const std::vector<BYTE>& display = chunks[4].data;
  ASSERT_EQ(display.size(), 4u);
  EXPECT_EQ(display[0] & RefNode::kDisplayHidden, RefNode::kDisplayHidden);
  EXPECT_EQ(display[3], 5) << "the vertex-colour map channel";
  EXPECT_EQ(chunks[8].data, (std::vector<BYTE>{0, 0, 0, 0})) << "no holders";
}

TEST_F(RefNodeChunksTest, OlderFilesLoseRepeatedSelectionSets) {
  RefNode older;
  ASSERT_EQ(LoadChunks(older, SelectionSetFile(10000.0f, {3, 5, 3, 2})), IO_OK);
  EXPECT_EQ(older.GetSelectionSets(), (Tab<int>{3, 5, 2}));
  RefNode current;
  ASSERT_EQ(LoadChunks(current, SelectionSetFile(RefNode::kVersion, {3, 5, 3, 2})), IO_OK);
  EXPECT_EQ(current.GetSelectionSets(), (Tab<int>{3, 5, 3, 2}));

  // A deleted set renumbers the sets of an unloaded record only.
  current.RemoveSelectionSet(3);
  EXPECT_EQ(current.GetSelectionSets(), (Tab<int>{4, 2}));
  INode* crate = WriteSource();
  RefNode* loaded = KeepRecord(crate);
  loaded->AddSelectionSet(1);
  loaded->AddSelectionSet(4);
  loaded->RemoveSelectionSet(1);
  EXPECT_EQ(loaded->GetSelectionSets(), (Tab<int>{1, 4}));
}

TEST_F(RefNodeChunksTest, DamagedCountsFailTheLoadAndLeaveNoRefAnimTable) {
  for (USHORT id : {RefNode::kChildCountChunk, RefNode::kExclLightCountChunk, RefNode::kExclHoldersChunk}) {
    for (LONG count : {-1, 0x7FFFFFFF}) {
      ChunkWriter w;
      w.BeginChunk(RefNode::kRefAnimCountChunk);
      w.PutI32(2);
      w.EndChunk();
      w.BeginChunk(id);
      w.PutI32(count);
      w.EndChunk();
      RefNode record;
      EXPECT_NE(LoadChunks(record, w.Bytes()), IO_OK) << "chunk " << id << " count " << count;
      EXPECT_EQ(record.NumRefAnims(), 0) << "chunk " << id << " count " << count;
    }
  }
  // A chunk of a later version is skipped.
  ChunkWriter later;
  later.BeginChunk(0x77);
  later.PutU32(1);
  later.EndChunk();
  later.BeginChunk(RefNode::kRecordNameChunk);
  later.PutWString(L"Crate");
  later.EndChunk();
  RefNode record;
  ASSERT_EQ(LoadChunks(record, later.Bytes()), IO_OK);
  EXPECT_EQ(record.GetRecordName(), L"Crate");
}

} // namespace

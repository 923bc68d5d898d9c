// The morph modifier's record: channel edits learnt at a collect, saved as
// their channel chunks and written onto the fresh modifier after a reload;
// structural edits (a picked target, another progressive count) keeping the
// whole modifier; damaged channel chunks loading safely.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimMorpher.h"
#include "io/ChunkReader.h"
#include "plugins/MorpherModifier.h"

#include <cmath>
#include <vector>

namespace {

RefAnimMorpher* MorpherRecordOf(RefNode* record, Animatable* mod) {
  return dynamic_cast<RefAnimMorpher*>(RecordOf(record, mod));
}

// Looks only at the first modifier of the topmost object-space stack. A null node, a node without
// a stack and an empty stack all give null, so callers can pass the result of a reload directly.
MorpherModifier* MorpherOf(INode* node) {
  auto* stack = dynamic_cast<IDerivedObject*>(node ? node->GetObjectRef() : nullptr);
  return stack && stack->NumModifiers() > 0 ? dynamic_cast<MorpherModifier*>(stack->GetModifier(0)) : nullptr;
}

// The top-level chunk ids of bytes, in order.
std::vector<USHORT> TopChunkIds(const std::vector<BYTE>& bytes) {
  // The reader only views the bytes, so they must outlive it.
  ChunkReader reader(std::span<const BYTE>(bytes.data(), bytes.size()));
  std::vector<USHORT> ids;
  while (reader.OpenChunk() == IO_OK) {
    ids.push_back(reader.CurChunkID());
    // Closing skips whatever is left of the chunk, nested chunks included, which is why only
    // top-level ids are listed.
    reader.CloseChunk();
  }
  return ids;
}

class MorpherRecordFixture : public ModifierRecordsFixture {
protected:
  // A source "Crate" with a morph modifier whose channel 1 morphs to "T1"
  // with progressive targets of the given weights, and whose channel 4 is
  // named "Brow"; then the copy's record of it.
  void MakeSource(const std::string& file, const std::vector<float>& weights) {
    WriteStackFile(file, [&](INode* node) {
      auto* mod = new MorpherModifier;
      // The modifier goes into the node's stack before its channels are filled.
      Add(node, mod);
      ASSERT_TRUE(mod->SetTarget(1, NewNode(L"T1")));
      for (float w : weights) {
        ASSERT_TRUE(mod->AddProgressiveTarget(1, NewNode(L"P")));
        // The weight goes to the target just added, which is the last one: with {60, 70} the first
        // pass writes index 0 and the second index 1.
        mod->SetProgressiveWeight(1, mod->NumProgressiveTargets(1) - 1, w);
      }
      mod->SetChannelName(4, L"Brow");
    });
  }

  // A failed assertion here returns only from this method, so tests call it inside
  // ASSERT_NO_FATAL_FAILURE to stop before they use the three pointers.
  void KeepCrate() {
    INode* crate = GetCOREInterface()->GetINodeByName(L"Crate");
    ASSERT_NE(crate, nullptr);
    owner = KeepRecord(crate);
    mod = MorpherOf(crate);
    ASSERT_NE(mod, nullptr);
    record = MorpherRecordOf(owner, mod);
    ASSERT_NE(record, nullptr);
  }

  // These point into the current scene and its records and own nothing. After a reload, mod is
  // still the local modifier, so tests fetch the fresh one with MorpherOf.
  RefNode* owner = nullptr;
  MorpherModifier* mod = nullptr;
  RefAnimMorpher* record = nullptr;
};

TEST_F(MorpherRecordFixture, ARenamedChannelIsSavedByItsChunksAndWrittenOntoTheFreshModifier) {
  MakeSource("source.kvs", {});
  ASSERT_NO_FATAL_FAILURE(KeepCrate());
  mod->SetChannelName(5, L"Smile");
  EXPECT_EQ(record->GetFlags(), 0) << "nothing is learnt before the collect";
  record->Collect(owner->GetNode());
  // A channel edit sets Toggled and not Modified: the edit can be written onto a fresh modifier,
  // so the local one need not survive the reload.
  EXPECT_EQ(record->GetFlags(), RefAnim::Toggled);
  EXPECT_EQ(record->GetChannelFlags(5), RefAnimMorpher::ChannelName);
  EXPECT_FALSE(record->IsRealDependency(mod)) << "a record that is only Toggled lets the modifier go";

  const std::vector<BYTE> bytes = SavedChunks(*record);
  // Only channel 5 was edited, so there is one flags chunk (0x2A) and one name chunk (0x2C).
  // Channel 4 is named too, but that name came with the source and adds no chunk.
  EXPECT_EQ(TopChunkIds(bytes), (std::vector<USHORT>{0x29, 0x2A, 0x2C}));
  ChunkReader reader(std::span<const BYTE>(bytes.data(), bytes.size()));
  LONG index = -1;
  BYTE bits = 0;
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  // The first chunk, 0x29, is skipped unread, to reach the flags chunk with its int32 channel
  // index and its byte of flag bits.
  reader.CloseChunk();
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  ASSERT_EQ(reader.GetI32(index), IO_OK);
  ASSERT_EQ(reader.GetU8(bits), IO_OK);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(bits, 2);
  reader.CloseChunk();

  RefAnimMorpher loaded;
  ASSERT_EQ(LoadChunks(loaded, bytes), IO_OK);
  EXPECT_EQ(loaded.GetFlags(), RefAnim::Toggled);
  EXPECT_EQ(loaded.GetChannelFlags(5), RefAnimMorpher::ChannelName);
  EXPECT_EQ(loaded.GetChannelName(5), MSTR(L"Smile"));
  EXPECT_EQ(loaded.GetPath(), record->GetPath());

  INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  MorpherModifier* freshMod = MorpherOf(fresh);
  ASSERT_NE(freshMod, nullptr);
  // A different modifier proves that the name was written onto the fresh one and that the local
  // one was not linked back in.
  EXPECT_NE(freshMod, mod) << "the fresh modifier stays";
  EXPECT_EQ(freshMod->GetChannelName(5), MSTR(L"Smile"));
  EXPECT_EQ(freshMod->GetChannelName(4), MSTR(L"Brow")) << "other channels are the file's";
  // The record now follows the fresh modifier, so later edits are learnt from it.
  EXPECT_EQ(record->GetAnim(), freshMod);

  // A duplicate's copy of the record gets the base copy only.
  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefAnimMorpher*>(record->Clone(remap));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAnim(), nullptr);
  EXPECT_EQ(copy->GetChannelFlags(5), 0);
  EXPECT_EQ(copy->GetChannelName(5), MSTR());
  copy->MaybeAutoDelete();
}

TEST_F(MorpherRecordFixture, WeightsAreComparedOnlyBelowBothCounts) {
  MakeSource("two.kvs", {60.0f, 70.0f});
  MakeSource("one.kvs", {60.0f});
  // Writing one.kvs came last, so the scene is cleared and two.kvs merged again to start from the
  // Crate with two progressive weights.
  GetCOREInterface()->ResetScene();
  GetCOREInterface()->MergeFromFile(PathOf("two.kvs").c_str());
  ASSERT_NO_FATAL_FAILURE(KeepCrate());
  mod->SetProgressiveWeight(1, 0, 10.0f);
  mod->SetProgressiveWeight(1, 1, 20.0f);
  record->Collect(owner->GetNode());
  ASSERT_EQ(record->GetChannelWeights(1).Count(), 2);

  // The fresh modifier has one progressive target: only that weight is
  // written, and the record reads one weight back.
  INode* fresh = ReloadFrom(owner, PathOf("one.kvs"));
  ASSERT_NE(fresh, nullptr);
  MorpherModifier* freshMod = MorpherOf(fresh);
  ASSERT_NE(freshMod, nullptr);
  // The file says 60 and the local edit 10, so 10 shows that the weight was written although the
  // two counts differ.
  EXPECT_EQ(freshMod->GetProgressiveWeight(1, 0), 10.0f);
  ASSERT_EQ(record->GetChannelWeights(1).Count(), 1);
  // The flag stays set after the re-apply, so the weight counts as a local edit at the next reload
  // too.
  EXPECT_EQ(record->GetChannelFlags(1), RefAnimMorpher::ChannelWeights);
  freshMod->SetProgressiveWeight(1, 0, 15.0f);
  record->Collect(fresh);
  // Had the record kept its old count of two, this collect would see a changed progressive count
  // and mark the record Modified. Instead it just learns the new weight, 15.
  EXPECT_EQ(record->GetChannelWeights(1)[0], 15.0f);
  EXPECT_FALSE(record->IsModified());
}

TEST_F(MorpherRecordFixture, AnUntouchedNaNTensionIsNoLocalEdit) {
  auto source = [](float tension) {
    // The tension is captured by value because the inner lambda runs after the outer call has
    // returned.
    return [tension](INode* node) {
      auto* mod = new MorpherModifier;
      Add(node, mod);
      mod->SetTension(2, tension);
    };
  };
  // NaN is unequal even to itself, so a plain comparison would report channel 2 as edited at every
  // collect.
  WriteStackFile("nan.kvs", source(std::nanf("")));
  WriteStackFile("later.kvs", source(0.3f));
  GetCOREInterface()->ResetScene();
  GetCOREInterface()->MergeFromFile(PathOf("nan.kvs").c_str());
  ASSERT_NO_FATAL_FAILURE(KeepCrate());
  record->Collect(owner->GetNode());
  EXPECT_EQ(record->GetFlags(), 0);
  EXPECT_EQ(record->GetChannelFlags(2), 0);

  INode* fresh = ReloadFrom(owner, PathOf("later.kvs"));
  ASSERT_NE(MorpherOf(fresh), nullptr);
  // Had the NaN been learnt as an edit, it would have been written over the 0.3 of the new file.
  EXPECT_EQ(MorpherOf(fresh)->GetTension(2), 0.3f) << "the file's new tension comes through";
}

TEST_F(MorpherRecordFixture, APickedTargetMarksWithUndoARemovedOneDoesNot) {
  MakeSource("source.kvs", {});
  ASSERT_NO_FATAL_FAILURE(KeepCrate());
  INode* local = NewNode(L"Blob");

  theHold.Begin();
  ASSERT_TRUE(mod->SetTarget(1, nullptr));
  theHold.Accept(L"remove");
  // A removed target gives the fresh modifier nothing that it could lack, so it is no reason to
  // keep the whole local one.
  EXPECT_FALSE(record->IsModified()) << "a removed target is only noted";
  EXPECT_FALSE(record->HasTarget(1));

  theHold.Begin();
  ASSERT_TRUE(mod->SetTarget(7, local));
  theHold.Accept(L"pick");
  EXPECT_TRUE(record->IsModified()) << "at once, from the modifier's message";
  // Undo has to take back the mark as well as the target, and Redo has to restore both; otherwise
  // the record would keep or drop the local modifier wrongly.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(record->IsModified());
  EXPECT_FALSE(record->HasTarget(7)) << "the undo refreshes the targets";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(record->IsModified());
  EXPECT_TRUE(record->HasTarget(7));
  // Undone once more so that the next pick starts from an unmarked record; channel 1 is still
  // empty from the removal above.
  ASSERT_TRUE(theHold.Undo());

  // Picking one again where a target was removed counts too.
  theHold.Begin();
  ASSERT_TRUE(mod->SetTarget(1, local));
  theHold.Accept(L"pick again");
  EXPECT_TRUE(record->IsModified());
  ASSERT_TRUE(theHold.Undo());

  // So does another progressive count, also when only a collect sees it (the
  // message comes while the record is marked, and is not heard).
  record->SetFlag(RefAnim::Modified, TRUE, FALSE);
  ASSERT_TRUE(mod->AddProgressiveTarget(3, local));
  // Clearing the flag by hand leaves a record that looks unedited but still knows the old
  // progressive count. The collect compares that count with the modifier's and finds the
  // difference.
  record->SetFlag(RefAnim::Modified, FALSE, FALSE);
  record->Collect(owner->GetNode());
  EXPECT_TRUE(record->IsModified());
  ASSERT_NE(record->GetKeptModContext(), nullptr) << "no local data: a copy of the ModContext is kept";
  RefAnimMorpher loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*record)), IO_OK);
  EXPECT_TRUE(loaded.IsModified());
  EXPECT_NE(loaded.GetKeptModContext(), nullptr) << "chunk 0x933 inside the wrapped base chunks";

  // Modified, the whole local modifier replaces the fresh one.
  INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(MorpherOf(fresh), mod);
  // The progressive target exists only in the local modifier, not in the file, so it shows that
  // the structure survived along with the modifier.
  EXPECT_EQ(mod->GetProgressiveTarget(3, 0), local);
}

TEST_F(MorpherRecordFixture, DamagedChannelChunksLoadSafely) {
  struct Row {
    const char* what;
    USHORT id;
    std::vector<LONG> ints; // written first, as the chunk's int32s
    IOResult expected;
  };
  // The index is checked before the count: channel 100 is out of range, so its chunk is skipped
  // with IO_OK, while channel 99 is valid and its impossible count is an error. Reserving memory
  // for 1 << 28 floats would take 1 GiB, so the count has to be checked against the chunk first.
  const Row rows[] = {
      {"flags of channel 100", 0x2A, {100}, IO_OK},
      {"switch of channel -1", 0x2B, {-1}, IO_OK},
      {"tension of channel 1000", 0x2D, {1000}, IO_OK},
      {"weights of channel 99 counting more than the chunk holds", 0x2E, {99, 1 << 28}, IO_ERROR},
      {"a negative weight count", 0x2E, {3, -1}, IO_ERROR},
      {"weights of channel 100", 0x2E, {100, 1 << 28}, IO_OK},
      {"a chunk too short for its index", 0x2B, {}, IO_ERROR},
  };
  for (const Row& row : rows) {
    ChunkWriter writer;
    writer.BeginChunk(row.id);
    for (LONG v : row.ints) writer.PutI32(v);
    // Every chunk ends with this one byte. It is the flag or switch value for some rows, too
    // little for a float in others, and in the last row the only content where an int32 index is
    // expected.
    writer.PutU8(1);
    writer.EndChunk();
    RefAnimMorpher loaded;
    EXPECT_EQ(LoadChunks(loaded, writer.Bytes()), row.expected) << row.what;
    // Whatever the result, a damaged chunk must leave no channel changed, not even when loading
    // stops with an error.
    for (int i = 0; i < RefAnimMorpher::kChannels; ++i) {
      EXPECT_EQ(loaded.GetChannelFlags(i), 0) << row.what;
      EXPECT_EQ(loaded.GetChannelWeights(i).Count(), 0) << row.what;
    }
  }

  // A channel name out of range is skipped; the next chunk still loads.
  ChunkWriter writer;
  writer.BeginChunk(0x2C);
  // A name chunk nests its parts: 0x0 holds the channel index and 0x1 the name. Skipping the name
  // must still consume both, or the reader would be out of step at the next chunk.
  writer.BeginChunk(0x0);
  writer.PutI32(100);
  writer.EndChunk();
  writer.BeginChunk(0x1);
  writer.PutWString(L"Gone");
  writer.EndChunk();
  writer.EndChunk();
  writer.BeginChunk(0x2E);
  // A valid weights chunk for channel 2: the index, a count of 2, then two floats that fill the
  // chunk exactly.
  writer.PutI32(2);
  writer.PutI32(2);
  writer.PutFloat(1.5f);
  writer.PutFloat(2.5f);
  writer.EndChunk();
  RefAnimMorpher loaded;
  ASSERT_EQ(LoadChunks(loaded, writer.Bytes()), IO_OK);
  ASSERT_EQ(loaded.GetChannelWeights(2).Count(), 2);
  EXPECT_EQ(loaded.GetChannelWeights(2)[1], 2.5f);
}

} // namespace

// The helper object: its parameter block and accessor, its chunks through a
// real scene file (saved, reopened, and a file of the older layer form), its
// clone, its dependencies and the process-wide lists it joins and leaves.
#include "HelperFixture.h"

#include "assets/AssetUser.h"
#include "assets/IAssetManager.h"
#include "helper/HelperLists.h"
#include "helper/KelvaronsHelperCreateCallBack.h"
#include "helper/LoadReference.h"
#include "helper/ReloadReference.h"
#include "io/ChunkWriter.h"
#include "io/ISave.h"
#include "io/SceneLoad.h"
#include "noderef/RefNode.h"
#include "objects/IDerivedObject.h"
#include "records/RefMaterial.h"
#include "refs/ReferenceTarget.h"
#include "scene/ViewExp.h"
#include "script/ScriptError.h"
#include "util/SceneQueries.h"
#include "win/UIColors.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

class KelvaronsHelperTest : public HelperFixture {};

// An ISave that writes into memory, so that a test can read back the chunks
// exactly as an object wrote them.
class MemorySave : public ISave {
public:
  void BeginChunk(USHORT id) override { writer.BeginChunk(id); }
  void EndChunk() override { writer.EndChunk(); }
  // Reports the whole length or nothing: nb becomes nbytes on success and 0 on failure, and may be
  // null.
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nb) override {
    const IOResult res = writer.Write(buf, nbytes);
    if (nb) *nb = res == IO_OK ? nbytes : 0;
    return res;
  }
  // A null string is written as an empty one, so the enclosing chunk still gets a text.
  IOResult WriteWString(const wchar_t* str) override { return writer.PutWString(str ? str : L""); }
  IOResult WriteCString(const char* str) override { return writer.PutCString(str ? str : ""); }
  // No reference has an id in this save, so each request gets the same value, -1 converted to
  // ULONG.
  ULONG GetRefID(void*) override { return static_cast<ULONG>(-1); }
  const MCHAR* FileName() override { return L"memory"; }
  // Public so that a test can ask it for the bytes written and for any error.
  ChunkWriter writer;
};

// One top-level chunk as read back: its id and, for a data chunk, its
// number or text; for a chunk of sub-chunks, their ids.
struct ChunkSeen {
  USHORT id;
  std::wstring text;
  // Stays 0 unless the chunk was read as a number, so a 0 can also mean that the data had another
  // form.
  int number = 0;
  std::vector<USHORT> subIds;
};

// Reads the top level of a chunk stream. The caller names the ids that hold text, because a chunk
// does not tell its own data type; any other chunk of exactly sizeof(int) bytes is read as a
// number. The version is a float of that same size, so its number here is just the raw bits and no
// test compares it.
std::vector<ChunkSeen> ReadChunks(const std::vector<BYTE>& bytes, const std::vector<USHORT>& textIds) {
  std::vector<std::function<void()>> postLoad;
  const std::wstring name = L"memory";
  SceneLoad load(bytes, 0, name, postLoad);
  std::vector<ChunkSeen> seen;
  // Stops at the first chunk that does not open, whether the stream has ended or is damaged, so
  // callers check how many chunks came back.
  while (load.OpenChunk() == IO_OK) {
    ChunkSeen chunk{load.CurChunkID(), L"", 0, {}};
    if (chunk.id == KelvaronsHelper::kRenamedLayerChunk) {
      // The inner loop ends when the rename chunk has no further sub-chunk. The rename chunk
      // itself is still open then and is closed by the common CloseChunk below.
      while (load.OpenChunk() == IO_OK) {
        chunk.subIds.push_back(load.CurChunkID());
        load.CloseChunk();
      }
    } else if (std::find(textIds.begin(), textIds.end(), chunk.id) != textIds.end()) {
      wchar_t* text = nullptr;
      // If the read fails the chunk is still listed, with empty text.
      if (load.ReadWStringChunk(&text) == IO_OK && text) chunk.text = text;
    } else if (load.CurChunkLength() == sizeof(int)) {
      ULONG nb = 0;
      load.Read(&chunk.number, sizeof(int), &nb);
    }
    // Closing also skips data that was not read, so a chunk of unknown form does not disturb the
    // next one.
    load.CloseChunk();
    seen.push_back(chunk);
  }
  return seen;
}

// Puts a name straight into the helper's table of deleted names. The table holds pointers, so
// Append gets the address of the pointer, and the tests leave the string to the helper afterwards.
void AddName(KelvaronsHelper* helper, const MCHAR* name) {
  MSTR* entry = new MSTR(name);
  helper->NodesToDelete.Append(1, &entry);
}

// Puts a rename straight into the helper's table. With absolute set to 1, PrintData lists the
// entry as "(Full)".
void AddRename(KelvaronsHelper* helper, const MCHAR* oldName, const MCHAR* newName, int absolute) {
  auto* entry = new RenamedLayer{MSTR(oldName), MSTR(newName), absolute};
  helper->renamedLayers.Append(1, &entry);
}

// ReloadIfChanged and PersistReloadType express overlapping settings, so writing one must adjust
// the other. The test checks the defaults first and then both directions of that coupling.
TEST_F(KelvaronsHelperTest, ANewHelperHasTheBlockDefaultsWithTheReloadSettingsInStep) {
  KelvaronsHelper* helper = NewHelper();
  ASSERT_NE(helper->pblock, nullptr);
  EXPECT_EQ(helper->pblock->GetDesc()->int_name, MSTR(L"KelvaronsHelper_Parameters"));
  EXPECT_EQ(helper->pblock->GetDesc()->Count(), 13);
  EXPECT_EQ(helper->GetParamBlockByID(KELVARONS_HELPER_PBLOCK_ID), helper->pblock);
  // The helper has a single block, so another id gives null.
  EXPECT_EQ(helper->GetParamBlockByID(1), nullptr);
  EXPECT_EQ(helper->GetParamInt(PB_ACTIVE), TRUE);
  EXPECT_EQ(helper->GetParamInt(PB_SELECTED_IN_MANAGER), TRUE);
  EXPECT_EQ(helper->GetParamString(PB_FILE_NAME), MSTR());
  // The block's defaults (ReloadIfChanged off, PersistReloadType 1) are put
  // in step when the block is attached.
  EXPECT_EQ(helper->GetParamInt(PB_RELOAD_IF_CHANGED), FALSE);
  EXPECT_EQ(helper->GetParamInt(PB_PERSIST_RELOAD_TYPE), RELOAD_WHEN_FILE_EXISTS);
  EXPECT_EQ(helper->accessorEnabled, 1);

  struct Case {
    ParamID set;
    int value;
    int reloadIfChanged;
    int reloadType;
  };
  // The rows run in order on one helper, each starting from the state the previous one left.
  // Turning ReloadIfChanged off in the last row changes the type from RELOAD_WHEN_FILE_CHANGED to
  // RELOAD_WHEN_FILE_EXISTS; it does not return to the RELOAD_NEVER set two rows earlier.
  for (const Case& c : {Case{PB_RELOAD_IF_CHANGED, TRUE, TRUE, RELOAD_WHEN_FILE_CHANGED},
                        Case{PB_PERSIST_RELOAD_TYPE, RELOAD_NEVER, FALSE, RELOAD_NEVER},
                        Case{PB_PERSIST_RELOAD_TYPE, RELOAD_WHEN_FILE_CHANGED, TRUE, RELOAD_WHEN_FILE_CHANGED},
                        Case{PB_RELOAD_IF_CHANGED, FALSE, FALSE, RELOAD_WHEN_FILE_EXISTS}}) {
    helper->pblock->SetValue(c.set, 0, c.value);
    EXPECT_EQ(helper->GetParamInt(PB_RELOAD_IF_CHANGED), c.reloadIfChanged) << "set " << c.set << " to " << c.value;
    EXPECT_EQ(helper->GetParamInt(PB_PERSIST_RELOAD_TYPE), c.reloadType) << "set " << c.set << " to " << c.value;
    // The accessor writes the partner parameter itself, and it must be live again when SetValue
    // returns, or the next row would change one value only.
    EXPECT_EQ(helper->accessorEnabled, 1);
  }
}

// Setting a path or a switch can start a reload from inside the accessor. The test walks through
// such parameters with files that do not exist, and checks that a failed reload neither throws nor
// leaves accessorEnabled at 0.
TEST_F(KelvaronsHelperTest, ParametersThatReloadLeaveTheAccessorLive) {
  KelvaronsHelper* helper = NewHelper();
  // No file is there: each reload leaves the helper unloaded.
  EXPECT_NO_THROW(helper->pblock->SetValue(PB_FILE_NAME, 0, L"/scenes/house.kvs"));
  EXPECT_EQ(helper->loaded, 0);
  EXPECT_EQ(helper->accessorEnabled, 1) << "a reload must not leave the accessor quiet";

  // The proxy reloads only while it is shown in the viewport; the render
  // switch does nothing at once.
  helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, L"/scenes/house_proxy.kvs");
  helper->pblock->SetValue(PB_USE_PROXY_IN_RENDER, 0, TRUE);
  // Now the proxy becomes the shown file, so this switch reloads, and so does the change of the
  // proxy path that follows.
  EXPECT_NO_THROW(helper->pblock->SetValue(PB_USE_PROXY_IN_VIEWPORT, 0, TRUE));
  EXPECT_NO_THROW(helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, L"/scenes/other.kvs"));
  EXPECT_NO_THROW(helper->pblock->SetValue(PB_ACTIVE, 0, FALSE));
  EXPECT_EQ(helper->loaded, 0);
  EXPECT_EQ(helper->accessorEnabled, 1);

  // While the helper writes its own parameters nothing starts.
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_FILE_NAME, 0, L"/scenes/quiet.kvs");
  // With a live accessor this would move the reload type to RELOAD_WHEN_FILE_CHANGED. The
  // unchanged type checked below shows that the accessor stayed quiet, although the value itself
  // was stored.
  helper->pblock->SetValue(PB_RELOAD_IF_CHANGED, 0, TRUE);
  helper->accessorEnabled = 1;
  EXPECT_EQ(helper->GetParamString(PB_FILE_NAME), MSTR(L"/scenes/quiet.kvs"));
  EXPECT_EQ(helper->GetParamInt(PB_PERSIST_RELOAD_TYPE), RELOAD_WHEN_FILE_EXISTS);

  // A helper with nothing merged only takes the new prefix switch.
  helper->pblock->SetValue(PB_USE_NAME_PREFIX, 0, TRUE);
  EXPECT_EQ(helper->namePrefixCache, 1);
  // The prefix comes from the name of the helper's node, House, and not from the file, whose name
  // is now quiet.
  EXPECT_EQ(helper->GetNamePrefix(), MSTR(L"House"));
}

// The helper of the saved scene: two node records, one material record, two
// deleted names, one rename and three reference layers, the second of which
// the user deleted.
class SavedHelperTest : public HelperFixture {
protected:
  // The tables as the file gives them: the load or reload that follows an
  // open (which drops records without overrides) is kept out of these.
  void SetUp() override {
    HelperFixture::SetUp();
    // Comes after the base set-up and stays in force for the whole test, so an open ends with the
    // tables exactly as they were read.
    SetLoadedHelpersHandler(nullptr);
  }
  void TearDown() override {
    // The handler outlives the fixture object, so the real one is put back for the tests that
    // follow.
    SetLoadedHelpersHandler(ReloadLoadedHelpers);
    HelperFixture::TearDown();
  }

  // Builds the helper by hand, without a source file. Its counts all come back in the chunk test:
  // two node records, one material, two deleted names, one rename and three layers.
  KelvaronsHelper* BuildHelper() {
    KelvaronsHelper* helper = NewHelper(L"Ref");
    ILayer* a = Layers()->CreateLayer(L"Ref_A");
    ILayer* b = Layers()->CreateLayer(L"Ref_B");
    ILayer* c = Layers()->CreateLayer(L"Ref_C");
    // The boxes go on the first and third layer, which leaves Ref_B without nodes when it is
    // deleted below.
    INode* box1 = Box(L"Box1", a);
    INode* box2 = Box(L"Box2", c);
    auto* tiles = new StdMtl();
    tiles->SetName(L"Tiles");
    box1->SetMtl(tiles);
    helper->AddRefNode(box1);
    helper->AddRefNode(box2);
    helper->AddRefMaterial(tiles);
    AddName(helper, L"A");
    AddName(helper, L"B");
    AddRename(helper, L"C", L"Roof", 1);
    AddRefLayer(helper, L"A", a);
    AddRefLayer(helper, L"B", b);
    AddRefLayer(helper, L"C", c);
    // Must follow the AddRefLayer calls: the entry has to exist first in order to lose its layer.
    // It then keeps its slot and the name B with a null layer, which is the case the saved form
    // has to carry.
    EXPECT_TRUE(Layers()->DeleteLayer(L"Ref_B"));
    EXPECT_EQ(helper->refLayers[1]->layer, nullptr) << "the deleted layer is released";
    // The two halves differ, and so do their bytes, so halves swapped on the way through the file
    // would be noticed.
    helper->fileTime = FILETIME{0x11223344, 0x55667788};
    return helper;
  }

  // The reopened helper has every table of the saved one.
  static void ExpectReopened(KelvaronsHelper* helper) {
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(helper->refNodes.Count(), 2);
    ASSERT_EQ(helper->refMaterials.Count(), 1);
    for (RefNode* record : {helper->refNodes[0], helper->refNodes[1]}) {
      ASSERT_NE(record, nullptr);
      // The owner must be the helper just read, since the records were created anew with it.
      EXPECT_EQ(record->GetOwner(), helper);
    }
    EXPECT_EQ(MSTR(helper->refNodes[0]->GetNode()->GetName()), MSTR(L"Box1"));
    ASSERT_NE(helper->refMaterials[0], nullptr);
    EXPECT_EQ(helper->refMaterials[0]->GetOwner(), helper);
    ASSERT_EQ(helper->NodesToDelete.Count(), 2);
    // The table holds pointers to strings, so the text is compared and not the address.
    EXPECT_EQ(*helper->NodesToDelete[0], MSTR(L"A"));
    EXPECT_EQ(*helper->NodesToDelete[1], MSTR(L"B"));
    ASSERT_EQ(helper->renamedLayers.Count(), 1);
    EXPECT_EQ(helper->renamedLayers[0]->oldName, MSTR(L"C"));
    EXPECT_EQ(helper->renamedLayers[0]->newName, MSTR(L"Roof"));
    EXPECT_EQ(helper->renamedLayers[0]->absolute, 1);
    EXPECT_EQ(helper->fileTime.dwLowDateTime, 0x11223344u);
    EXPECT_EQ(helper->fileTime.dwHighDateTime, 0x55667788u);
  }
};

// Saves into memory and reads the chunks back, so the written form is checked directly and not
// through the helper's own Load, which could hide an error made in both directions.
TEST_F(SavedHelperTest, ChunksAreWrittenInOrderWithANameForEveryReferenceLayer) {
  KelvaronsHelper* helper = BuildHelper();
  MemorySave save;
  ASSERT_EQ(helper->Save(&save), IO_OK);
  ASSERT_FALSE(save.writer.Failed()) << WStr(save.writer.Error()).ToUTF8();
  const std::vector<ChunkSeen> chunks =
      ReadChunks(save.writer.Bytes(), {KelvaronsHelper::kNodeToDeleteChunk, KelvaronsHelper::kRefLayerNameChunk});
  std::vector<USHORT> ids;
  for (const ChunkSeen& c : chunks) ids.push_back(c.id);
  // Each count stands before its entries: deleted names are announced by 3 and follow as two
  // chunks 4, the rename is announced by 5 and follows as 6, and the layers are announced by 37
  // and follow as three chunks 38.
  EXPECT_EQ(ids, (std::vector<USHORT>{0, 39, 1, 2, 3, 4, 4, 5, 6, 37, 38, 38, 38}));
  // The chunks are indexed up to 12 below, so a shorter stream has to stop the test here.
  ASSERT_EQ(chunks.size(), 13u);
  EXPECT_EQ(chunks[2].number, 2);
  EXPECT_EQ(chunks[3].number, 1);
  EXPECT_EQ(chunks[4].number, 2);
  EXPECT_EQ(chunks[5].text, L"A");
  EXPECT_EQ(chunks[6].text, L"B");
  EXPECT_EQ(chunks[7].number, 1);
  // A rename consists of three sub-chunks, and the last two share the id 1, so only their order
  // tells them apart.
  EXPECT_EQ(chunks[8].subIds, (std::vector<USHORT>{0, 1, 1}));
  // The count includes the slot without a layer, which keeps it equal to the number of name chunks
  // that follow.
  EXPECT_EQ(chunks[9].number, 3);
  EXPECT_EQ(chunks[10].text, L"A");
  EXPECT_EQ(chunks[11].text, L"B") << "a reference layer the user deleted keeps its name";
  EXPECT_EQ(chunks[12].text, L"C");
}

TEST_F(SavedHelperTest, TheSceneSavedAndReopenedGivesTheHelperBackWithItsTables) {
  KelvaronsHelper* helper = BuildHelper();
  // Quiet while the values are set: a live accessor would act on Active going off, and here only
  // the stored values matter.
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_ACTIVE, 0, FALSE);
  helper->pblock->SetValue(PB_PERSIST_RELOAD_TYPE, 0, RELOAD_NEVER);
  helper->accessorEnabled = 1;
  const std::wstring path = PathOf("scene.kvs");
  GetCOREInterface()->SaveToFile(path.c_str());
  ResetAll();
  // The scene must hold no helper before the file is read, so that the one found afterwards is
  // certainly the reopened one.
  ASSERT_EQ(GetHelperList().Count(), 0);

  GetCOREInterface()->LoadFromFile(path.c_str());
  KelvaronsHelper* reopened = FindSceneHelper();
  ExpectReopened(reopened);
  ASSERT_EQ(reopened->refLayers.Count(), 3);
  // The layers are new objects after the open, so they are looked up by name instead of compared
  // with old pointers.
  EXPECT_EQ(reopened->refLayers[0]->layer, Layers()->GetLayer(L"Ref_A"));
  // The empty slot keeps its place. If it were dropped, Ref_C would move to index 1 and the names
  // would no longer match their layers.
  EXPECT_EQ(reopened->refLayers[1]->layer, nullptr);
  EXPECT_EQ(reopened->refLayers[2]->layer, Layers()->GetLayer(L"Ref_C"));
  EXPECT_EQ(reopened->refLayers[0]->name, MSTR(L"A"));
  EXPECT_EQ(reopened->refLayers[2]->name, MSTR(L"C"));
  // FALSE was set before saving, so TRUE can only be the value a loaded helper starts with.
  // RELOAD_NEVER below shows that other parameters do come back from the file.
  EXPECT_EQ(reopened->GetParamInt(PB_ACTIVE), TRUE) << "Active is not stored: a loaded helper starts active";
  EXPECT_EQ(reopened->GetParamInt(PB_PERSIST_RELOAD_TYPE), RELOAD_NEVER);
  EXPECT_EQ(reopened->GetParamInt(PB_RELOAD_IF_CHANGED), FALSE);
  EXPECT_EQ(GetHelperList().Count(), 1);
  // The loading list is emptied even though this fixture has removed the handler.
  EXPECT_EQ(GetLoadingHelperList().Count(), 0) << "the post-open step takes the file's helpers";
}

// A file written when a reference layer without layer got no name chunk:
// the helper "Ref" holds the layers Ref_A and Ref_C, and had one for B
// between them that the user deleted; the file names only A and C.
TEST_F(SavedHelperTest, AFileOfTheOlderLayerFormGivesTheNamesToTheLayersThatArrived) {
  const std::wstring fixture = std::wstring(KV_HELPER_DATA_DIR) + L"/HelperOlderLayerNames.kvs";
  // A missing data file stops the test here with a clear cause instead of failing later on a null
  // helper.
  ASSERT_TRUE(std::filesystem::exists(fixture));
  GetCOREInterface()->LoadFromFile(fixture.c_str());
  KelvaronsHelper* helper = FindSceneHelper();
  ExpectReopened(helper);
  // The file announces three slots but brings two names. They are dealt out to the slots that
  // received a layer: A goes to slot 0, slot 1 is passed over, and C goes to slot 2. Dealing them
  // out by position would have given C to the empty slot.
  ASSERT_EQ(helper->refLayers.Count(), 3) << "one entry per announced slot";
  EXPECT_EQ(helper->refLayers[0]->layer, Layers()->GetLayer(L"Ref_A"));
  EXPECT_EQ(helper->refLayers[0]->name, MSTR(L"A"));
  EXPECT_EQ(helper->refLayers[1]->layer, nullptr);
  EXPECT_EQ(helper->refLayers[2]->layer, Layers()->GetLayer(L"Ref_C"));
  EXPECT_EQ(helper->refLayers[2]->name, MSTR(L"C")) << "the second name belongs to the third slot";

  // Saved again, the file has the current form.
  MemorySave save;
  ASSERT_EQ(helper->Save(&save), IO_OK);
  int names = 0;
  for (const ChunkSeen& c : ReadChunks(save.writer.Bytes(), {KelvaronsHelper::kRefLayerNameChunk}))
    names += c.id == KelvaronsHelper::kRefLayerNameChunk;
  // Saving writes a name for the empty slot too, so two names in the old file become three.
  EXPECT_EQ(names, 3);
}

// Each case writes a small stream with one defect. Load must answer IO_ERROR and leave the tables
// checked below empty, even when some entries were read before the defect.
TEST_F(KelvaronsHelperTest, DamagedChunkStreamsAreRefusedWithoutPartialLists) {
  struct Case {
    const char* what;
    // Fills the writer with the damaged stream of the case.
    std::function<void(ChunkWriter&)> write;
  };
  const float version = KelvaronsHelper::kVersion;
  const std::vector<Case> cases = {
      {"first chunk is not the version",
       [](ChunkWriter& w) {
         // The count 0 is harmless in itself, so the missing version chunk in front of it is the
         // reason for the refusal.
         w.BeginChunk(KelvaronsHelper::kRefNodeCountChunk);
         w.PutI32(0);
         w.EndChunk();
       }},
      {"negative record count",
       [&](ChunkWriter& w) {
         w.BeginChunk(0);
         w.PutFloat(version);
         w.EndChunk();
         w.BeginChunk(KelvaronsHelper::kRefNodeCountChunk);
         // A negative count must be refused before it is used as a size.
         w.PutI32(-4);
         w.EndChunk();
       }},
      {"more layer slots than any scene holds",
       [&](ChunkWriter& w) {
         w.BeginChunk(0);
         w.PutFloat(version);
         w.EndChunk();
         w.BeginChunk(KelvaronsHelper::kRefLayerCountChunk);
         // 1 << 16 is 65536, so this announces 65537 slots. The count is refused although no layer
         // name follows it.
         w.PutI32((1 << 16) + 1);
         w.EndChunk();
       }},
      {"rename with two sub-chunks",
       [&](ChunkWriter& w) {
         w.BeginChunk(0);
         w.PutFloat(version);
         w.EndChunk();
         // A well-formed deleted name comes first, so something has already been read when the
         // rename fails. The check for an empty NodesToDelete then shows that it was dropped
         // again.
         w.BeginChunk(KelvaronsHelper::kNodeToDeleteChunk);
         w.PutWString(L"Gone");
         w.EndChunk();
         w.BeginChunk(KelvaronsHelper::kRenamedLayerChunk);
         w.BeginChunk(0);
         w.PutWString(L"Old");
         w.EndChunk();
         // The rename ends after this sub-chunk, while a saved one has a third, also with the id
         // 1.
         w.BeginChunk(1);
         w.PutWString(L"New");
         w.EndChunk();
         w.EndChunk();
       }},
  };
  for (const Case& c : cases) {
    ChunkWriter writer;
    c.write(writer);
    std::vector<std::function<void()>> postLoad;
    const std::wstring name = L"memory";
    SceneLoad load(writer.Bytes(), 0, name, postLoad);
    // Create(TRUE) makes a helper as a file read does, without a parameter block and entered in
    // the loading list. Create returns a void pointer, so it is first cast to Animatable and from
    // there to the helper; a direct cast could give a wrong address where a class has several
    // bases.
    auto* helper = static_cast<KelvaronsHelper*>(static_cast<Animatable*>(GetKelvaronsHelperDesc()->Create(TRUE)));
    // Not fatal, so that the helper is still deleted below when a check fails.
    EXPECT_EQ(helper->Load(&load), IO_ERROR) << c.what;
    EXPECT_EQ(helper->NodesToDelete.Count(), 0) << c.what;
    EXPECT_EQ(helper->renamedLayers.Count(), 0) << c.what;
    EXPECT_EQ(helper->refLayers.Count(), 0) << c.what;
    helper->DeleteThis();
  }
  // The refused helpers entered this list when they were created and must have left it with their
  // deletion.
  EXPECT_EQ(GetLoadingHelperList().Count(), 0);
}

// The lists hold plain pointers to helpers, so a helper that is deleted has to take itself out of
// both, or the post-open step would follow a pointer to freed memory.
TEST_F(KelvaronsHelperTest, AHelperLeavesBothListsWhenItGoesSoThePostOpenStepNeverSeesIt) {
  KelvaronsHelper* plain = NewHelper();
  auto* loading = static_cast<KelvaronsHelper*>(static_cast<Animatable*>(GetKelvaronsHelperDesc()->Create(TRUE)));
  EXPECT_EQ(loading->pblock, nullptr) << "a helper read from a file gets its block from the file";
  ASSERT_EQ(GetHelperList().Count(), 2);
  // Helpers are listed in the order of their creation, whichever way they were made.
  EXPECT_EQ(GetHelperList()[0], plain);
  EXPECT_EQ(GetHelperList()[1], loading);
  // Only the helper created with TRUE is waiting for the end of a file read; the one from
  // NewHelper is not.
  ASSERT_EQ(GetLoadingHelperList().Count(), 1);

  // A helper made during a file read and deleted before the file is open
  // (as one merged for good is).
  loading->DeleteThis();
  EXPECT_EQ(GetHelperList().Count(), 1);
  EXPECT_EQ(GetLoadingHelperList().Count(), 0);
  // The post-open step then finds no freed helper (the sanitizer would say).
  BroadcastNotification(NOTIFY_FILE_POST_OPEN, nullptr);
  // The broadcast leaves the helper that was not read from a file in its list.
  EXPECT_EQ(GetHelperList()[0], plain);
}

// Adding a reference names its node past the helper nodes it finds from the
// helpers: they must be the nodes the walk of the scene finds.
TEST_F(KelvaronsHelperTest, TheHelpersNodesAreTheHelperNodesTheSceneWalkFinds) {
  Interface* ip = GetCOREInterface();
  // Compares as multisets, because the two searches may find the nodes in a different order, while
  // a node listed twice by one of them must still count as a difference.
  auto sameAsWalk = [] {
    const INodeTab walked = GetHelperNodes();
    const INodeTab found = GetLiveHelperNodes();
    std::multiset<INode*> a(walked.begin(), walked.end());
    std::multiset<INode*> b(found.begin(), found.end());
    return a == b;
  };
  NewHelper(L"Top");
  // Linked below a box, so the walk has to descend from a node that is no helper node itself.
  INode* linked = ip->CreateObjectNode(new KelvaronsHelper(FALSE));
  Box(L"Parent")->AttachChild(linked);
  // One helper on two nodes.
  INode* shared = ip->CreateObjectNode(new KelvaronsHelper(FALSE));
  // The same object on a second node gives two helper nodes for one helper, so a search starting
  // from the helpers must follow each node that uses one.
  ip->CreateObjectNode(shared->GetObjectRef());
  // Bound to a space warp: the helper sits below the world-space derived object.
  INode* warped = ip->CreateObjectNode(new KelvaronsHelper(FALSE));
  warped->CreateWSMDerivedObject();
  // Below an object-space derived object the node is no helper node.
  ip->CreateObjectNode(CreateDerivedObject(new KelvaronsHelper(FALSE)));
  // The five are Top, the linked node, the two nodes sharing a helper, and the warped one. The
  // node whose helper lies under the object-space derived object is left out.
  EXPECT_EQ(GetLiveHelperNodes().Count(), 5);
  EXPECT_TRUE(sameAsWalk());

  // A node deleted and brought back by undo.
  theHold.Begin();
  // The undo record can keep the deleted node and its helper alive, so a live helper alone does
  // not prove that its node is in the scene. The count falls from 5 to 4.
  ip->DeleteNode(linked);
  theHold.Accept(L"Delete");
  EXPECT_EQ(GetLiveHelperNodes().Count(), 4);
  EXPECT_TRUE(sameAsWalk());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(GetLiveHelperNodes().Count(), 5);
  EXPECT_TRUE(sameAsWalk());

  // A node in the tree of a scene's external file holds its helper, but is
  // no node of the scene.
  using namespace MaxSDK::AssetManagement;
  INode* root = ip->GetRootNode();
  ASSERT_TRUE(root->AddNewXRefFile(IAssetManager::GetInstance()->GetAsset(L"Park", kXRefAsset), FALSE, TRUE));
  // Attaching moves the linked node out of the scene's own tree, so the count falls from 5 to 4
  // again although nothing was deleted.
  root->GetXRefTree(0)->AttachChild(linked);
  EXPECT_EQ(GetLiveHelperNodes().Count(), 4);
  EXPECT_TRUE(sameAsWalk());
}

// Cloning has two forms. In the idle state the clone takes the parameters alone; in the
// Duplicating state it also takes the overridden records and the deleted names, and the selection
// passes from the source to the duplicate.
TEST_F(KelvaronsHelperTest, ACloneTakesTheParametersAndWhileDuplicatingOnlyTheOverriddenRecords) {
  KelvaronsHelper* helper = NewHelper();
  // Quiet, so that setting the path does not start a reload.
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_FILE_NAME, 0, L"/scenes/house.kvs");
  helper->accessorEnabled = 1;
  INode* kept = Box(L"Kept");
  INode* plain = Box(L"Plain");
  RefNode* overridden = helper->AddRefNode(kept);
  helper->AddRefNode(plain);
  overridden->SetOverrideFlag(RefNodeOverride::OverrideName, TRUE, FALSE);
  AddName(helper, L"Gone");
  AddRefLayer(helper, L"Walls", Layers()->CreateLayer(L"Walls"));

  {
    // This remap ends with the block. A remap remembers what it has cloned, so using it again for
    // the duplicate would return the first clone.
    DefaultRemapDir remap;
    auto* clone = dynamic_cast<KelvaronsHelper*>(remap.CloneRef(helper));
    ASSERT_NE(clone, nullptr);
    // Puts the clone on a node, so that it belongs to the scene like an ordinary helper.
    GetCOREInterface()->CreateObjectNode(clone);
    EXPECT_NE(clone->pblock, helper->pblock);
    EXPECT_EQ(clone->GetParamString(PB_FILE_NAME), MSTR(L"/scenes/house.kvs"));
    EXPECT_EQ(clone->refNodes.Count(), 0);
    EXPECT_EQ(clone->NodesToDelete.Count(), 0);
    // A plain clone leaves the selection of its source alone, unlike the duplicate below.
    EXPECT_EQ(helper->GetParamInt(PB_SELECTED_IN_MANAGER), TRUE);
  }

  SetOperationState(Duplicating);
  DefaultRemapDir remap;
  auto* duplicate = dynamic_cast<KelvaronsHelper*>(remap.CloneRef(helper));
  // Set back before the first check, so that a fatal failure cannot leave the state behind for
  // later tests.
  SetOperationState(Idle);
  ASSERT_NE(duplicate, nullptr);
  GetCOREInterface()->CreateObjectNode(duplicate);
  // The duplicate has as many slots as the source, and the record that is not copied leaves a null
  // in its slot, so each slot number still means the same record in both.
  ASSERT_EQ(duplicate->refNodes.Count(), 2);
  ASSERT_NE(duplicate->refNodes[0], nullptr);
  EXPECT_NE(duplicate->refNodes[0], overridden);
  EXPECT_EQ(duplicate->refNodes[0]->GetOwner(), duplicate);
  EXPECT_EQ(duplicate->refNodes[1], nullptr) << "a record without overrides is not duplicated";
  ASSERT_EQ(duplicate->NodesToDelete.Count(), 1);
  EXPECT_EQ(*duplicate->NodesToDelete[0], MSTR(L"Gone"));
  // Each helper has its own copy of the string, so either can drop its entry without touching the
  // other.
  EXPECT_NE(duplicate->NodesToDelete[0], helper->NodesToDelete[0]);
  EXPECT_EQ(duplicate->refLayers.Count(), 0);
  EXPECT_EQ(helper->GetParamInt(PB_SELECTED_IN_MANAGER), FALSE) << "the source is deselected";
  EXPECT_EQ(duplicate->GetParamInt(PB_SELECTED_IN_MANAGER), TRUE);
}

// A dependency that is not real does not keep its target alive. Records without overrides are
// treated that way in the states listed below, while overridden records, the block and the layers
// stay real.
TEST_F(KelvaronsHelperTest, RecordsWithoutOverridesAreWeakWhileAReferenceThatDoesNotPersistIsStripped) {
  KelvaronsHelper* helper = NewHelper();
  RefNode* plain = helper->AddRefNode(Box(L"Plain"));
  RefNode* overridden = helper->AddRefNode(Box(L"Kept"));
  overridden->SetOverrideFlag(RefNodeOverride::OverrideName, TRUE, FALSE);
  ILayer* layer = Layers()->CreateLayer(L"Walls");
  AddRefLayer(helper, L"Walls", layer);

  // In the idle state even a record without overrides is held.
  EXPECT_TRUE(helper->IsRealDependency(plain)) << "idle";
  for (OperationState state : {Unloading, PreSave, Saved, Duplicating}) {
    SetOperationState(state);
    EXPECT_FALSE(helper->IsRealDependency(plain)) << state;
    EXPECT_TRUE(helper->IsRealDependency(overridden)) << state;
    EXPECT_TRUE(helper->IsRealDependency(helper->pblock)) << state;
    EXPECT_TRUE(helper->IsRealDependency(layer)) << state;
  }
  helper->pblock->SetValue(PB_PERSIST_REF, 0, TRUE);
  // One state is enough here: the same record was weak in Unloading before PersistRef was set, so
  // the parameter makes the difference.
  SetOperationState(Unloading);
  EXPECT_TRUE(helper->IsRealDependency(plain)) << "a persistent reference keeps every record";
  // The state is shared beyond this helper, so it goes back to idle for later tests.
  SetOperationState(Idle);
}

TEST_F(KelvaronsHelperTest, AddingANodeToTheReferenceTakesItsNameOffTheDeletedNames) {
  KelvaronsHelper* helper = NewHelper();
  // Door is entered twice around Wall, so the test shows that both copies are removed and that the
  // other name survives.
  AddName(helper, L"Door");
  AddName(helper, L"Wall");
  AddName(helper, L"Door");
  INode* node = Box(L"Door001");
  // The node is called Door001 but belongs to the reference as Door. The given name is the one
  // recorded and removed from the deleted names.
  RefNode* record = helper->AddNodeToReference(node, L"Door");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(record->GetRecordName(), MSTR(L"Door"));
  // The name Door001 differs from the recorded Door, yet this must not be taken for a rename by
  // the user.
  EXPECT_EQ(record->TestOverrideFlag(RefNodeOverride::OverrideName), 0);
  ASSERT_EQ(helper->NodesToDelete.Count(), 1);
  EXPECT_EQ(*helper->NodesToDelete[0], MSTR(L"Wall"));
  // The node is recognised by its existing record, so the second call gives null and adds no slot.
  EXPECT_EQ(helper->AddNodeToReference(node, nullptr), nullptr) << "a node with a record is not added twice";
  EXPECT_EQ(helper->refNodes.Count(), 1);
}

TEST_F(KelvaronsHelperTest, CreatingInAViewportColoursTheNodeAndPlacesItOnTheSnappedPoint) {
  KelvaronsHelper* helper = NewHelper();
  INode* node = GetCOREInterface()->GetINodeByName(L"House");
  SetUIColor(20, Point3(1.0f, 0.5f, 0.0f));
  // Pixel (100, 100) is the origin, one pixel is 0.5 units, and points snap to steps of 10. Pixel
  // (123, 80) lies 23 to the right and 20 up, which is (11.5, 10) and snaps to (10, 10).
  ViewExp viewport(IPoint2{100, 100}, 0.5f, 10.0f);
  CreateMouseCallBack* create = helper->GetCreateMouseCallBack();
  Matrix3 tm;
  EXPECT_EQ(create->proc(&viewport, MOUSE_POINT, 0, 0, IPoint2{123, 80}, tm), CREATE_CONTINUE);
  // A wire colour holds red in the lowest byte: red 1.0 gives FF, green 0.5 gives 80 and blue 0
  // gives 00, together 0x000080FF.
  EXPECT_EQ(node->GetWireColor(), 0x000080FFu);
  EXPECT_EQ(tm.GetTrans(), Point3(10.0f, 10.0f, 0.0f));
  // Moving keeps placing the node: pixel (140, 100) is 40 to the right, which is 20 units, with no
  // height.
  EXPECT_EQ(create->proc(&viewport, MOUSE_MOVE, 1, 0, IPoint2{140, 100}, tm), CREATE_CONTINUE);
  EXPECT_EQ(tm.GetTrans(), Point3(20.0f, 0.0f, 0.0f));
  // The second point ends the creation and places the node once more, 40 pixels up, which is 20
  // units.
  EXPECT_EQ(create->proc(&viewport, MOUSE_POINT, 1, 0, IPoint2{100, 60}, tm), CREATE_STOP);
  EXPECT_EQ(tm.GetTrans(), Point3(0.0f, 20.0f, 0.0f));
  EXPECT_EQ(create->proc(&viewport, MOUSE_ABORT, 1, 0, IPoint2{}, tm), CREATE_ABORT);
}

} // namespace

namespace {

TEST_F(KelvaronsHelperTest, PrintDataListsTheTablesOnTheListener) {
  KelvaronsHelper* helper = NewHelper();
  the_listener->ClearText();
  // An empty helper still prints the counts and both headings with None, so the complete text can
  // be compared.
  helper->PrintData(0);
  EXPECT_EQ(std::wstring(the_listener->Text()),
            L"\nNum RefNodes: 0\nNum RefMaterials:0\nNum RefLayers:0\nNum NodesToDelete:0\n\n"
            L"\nNodesToDelete:\nNone\n\nRenamedLayers:\nNone\n\n");

  AddName(helper, L"Door");
  AddRename(helper, L"Walls", L"Masonry", 1);
  AddRefLayer(helper, L"Walls", Layers()->CreateLayer(L"House_Walls"));
  // An entry without a layer is allowed and must be printed as NULL instead of being dereferenced.
  AddRefLayer(helper, L"Yard", nullptr);
  the_listener->ClearText();
  helper->PrintData(0);
  const std::wstring text = the_listener->Text();
  EXPECT_NE(text.find(L"\nNodesToDelete:\nDoor,\n"), std::wstring::npos) << WStr(text).ToUTF8();
  EXPECT_NE(text.find(L"\nRenamedLayers:\nWalls -> Masonry (Full)\n"), std::wstring::npos);
  // The listing shows the name of the layer itself, House_Walls, and not the entry's name Walls.
  EXPECT_NE(text.find(L"\nRefLayer: House_Walls\n\n\nRefLayer: NULL\n\n"), std::wstring::npos);
}

} // namespace

namespace {

TEST_F(KelvaronsHelperTest, TheActiveFileIsTheProxyWhileTheViewportShowsIt) {
  KelvaronsHelper* helper = NewHelper();
  const std::wstring main = PathOf("house.kvs");
  const std::wstring proxy = PathOf("house_proxy.kvs");
  // Quiet throughout, since only the choice of the path is tested and neither file exists.
  helper->accessorEnabled = 0;
  helper->pblock->SetValue(PB_FILE_NAME, 0, main.c_str());
  helper->pblock->SetValue(PB_PROXY_FILE_NAME, 0, proxy.c_str());
  // A proxy path alone changes nothing; the viewport switch decides which file is active.
  EXPECT_EQ(helper->GetActiveFilePath(), MSTR(main.c_str()));
  helper->pblock->SetValue(PB_USE_PROXY_IN_VIEWPORT, 0, TRUE);
  EXPECT_EQ(helper->GetActiveFilePath(), MSTR(proxy.c_str()));
  helper->accessorEnabled = 1;
  EXPECT_EQ(helper->pblock->GetAssetUser(PB_FILE_NAME).GetType(), MaxSDK::AssetManagement::kExternalLink);
}

} // namespace

namespace {

// Holds records without keeping them alive; when the record in slot 0 is
// deleted it runs react, as a handler of the scene would.
class RecordWatcher : public ReferenceMaker {
public:
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message, BOOL) override {
    // An empty slot would equal a null target, so the target is tested first. react is tested as
    // well, because calling an empty std::function throws.
    if (message == REFMSG_TARGET_DELETED && target && target == refs_[0] && react) react();
    return REF_DONTCARE;
  }
  // A weak dependency, so watching a record does not keep it alive when the prune releases it.
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? refs_[0] : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) refs_[0] = target;
  }
  std::function<void()> react;

private:
  RefTargetHandle refs_[1] = {nullptr};
};

// The tables after a prune: the records without overrides gone, the others
// in their order, every slot numbering its entry. A handler that empties
// records while one is released (here: the release of Door empties Roof,
// already passed and kept, and Wall, not reached yet) leaves the passed entry
// empty in place and has the other dropped when the walk reaches it.
TEST_F(KelvaronsHelperTest, PruningKeepsTheOverriddenRecordsInOrderWithTheirSlots) {
  KelvaronsHelper* helper = NewHelper();
  // Adds a record for a new box and marks its name as overridden, which makes the prune keep it.
  auto kept = [&](const MCHAR* name) {
    RefNode* record = helper->AddRefNode(Box(name));
    record->SetOverrideFlag(RefNodeOverride::OverrideName, TRUE, FALSE);
    return record;
  };
  // The table becomes Wall, Floor, an empty slot, Stairs, Door, Roof, Window. The walk runs from
  // the end: Window and Roof are kept, and releasing Door empties Roof and Wall. Stairs is kept,
  // while the empty slot, Floor and the emptied Wall are dropped. What remains is Stairs, an empty
  // slot and Window.
  RefNode* wall = kept(L"Wall");
  RefNode* floor = helper->AddRefNode(Box(L"Floor"));
  helper->refNodes.Append(static_cast<RefNode*>(nullptr));
  RefNode* stairs = kept(L"Stairs");
  RefNode* door = helper->AddRefNode(Box(L"Door"));
  RefNode* roof = kept(L"Roof");
  RefNode* window = kept(L"Window");
  RefMaterial* paint = helper->AddRefMaterial(new StdMtl());
  auto* glazed = new StdMtl();
  RefMaterial* tiles = helper->AddRefMaterial(glazed);
  // Renamed only after it was recorded, so the name now differs from the recorded one.
  glazed->SetName(L"Glazed");
  ASSERT_TRUE(tiles->IsOverridden()) << "a renamed material is an override";
  ILayer* walls = Layers()->CreateLayer(L"Walls");
  // The layer is not pruned, but the reference number that leads to it must stay right when the
  // tables shrink.
  AddRefLayer(helper, L"Walls", walls);

  auto* watcher = new RecordWatcher;
  watcher->ReplaceReference(0, door);
  watcher->react = [&] {
    // The slot is looked up at the moment of the call, because the prune may already have moved
    // the entries.
    helper->DeleteReference(helper->RefNodeRefIndex(helper->refNodes.Find(roof)));
    helper->DeleteReference(helper->RefNodeRefIndex(helper->refNodes.Find(wall)));
  };
  // Handles are taken while the objects exist. A freed record cannot be asked through its pointer,
  // whereas its handle then simply finds nothing.
  const AnimHandle floorHandle = Animatable::GetHandleByAnim(floor);
  const AnimHandle doorHandle = Animatable::GetHandleByAnim(door);
  const AnimHandle paintHandle = Animatable::GetHandleByAnim(paint);

  PruneRefNodes(helper);
  PruneRefMaterials(helper);
  // The reaction refers to variables of this test and is meant for the prune alone, so it is
  // removed before anything else is deleted.
  watcher->react = nullptr;

  ASSERT_EQ(helper->refNodes.Count(), 3);
  EXPECT_EQ(helper->refNodes[0], stairs);
  EXPECT_EQ(helper->refNodes[1], nullptr) << "emptied after the walk passed it";
  EXPECT_EQ(helper->refNodes[2], window);
  ASSERT_EQ(helper->refMaterials.Count(), 1);
  EXPECT_EQ(helper->refMaterials[0], tiles);
  // Three node slots, one of them empty, one material and one layer: an empty slot still takes up
  // a reference number.
  ASSERT_EQ(helper->NumRefs(), KelvaronsHelper::FIRST_RECORD_REF + 3 + 1 + 1);
  for (int i = 0; i < helper->refNodes.Count(); ++i)
    EXPECT_EQ(helper->GetReference(helper->RefNodeRefIndex(i)), helper->refNodes[i]) << i;
  EXPECT_EQ(helper->GetReference(helper->RefMaterialRefIndex(0)), tiles);
  EXPECT_EQ(helper->GetReference(helper->RefLayerRefIndex(0)), walls);
  // Entries that moved to another slot must still be registered as references of the helper, not
  // merely stored in its table.
  for (ReferenceTarget* record : {static_cast<ReferenceTarget*>(stairs), static_cast<ReferenceTarget*>(window),
                                  static_cast<ReferenceTarget*>(tiles)})
    EXPECT_TRUE(IsDependentOf(helper, record));
  for (AnimHandle gone : {floorHandle, doorHandle, paintHandle})
    EXPECT_EQ(Animatable::GetAnimByHandle(gone), nullptr) << "a released record without overrides is freed";
  // The watcher belongs to no scene object, so the test lets go of its references and then deletes
  // it.
  watcher->DeleteAllRefsFromMe();
  watcher->DeleteThis();
}

} // namespace

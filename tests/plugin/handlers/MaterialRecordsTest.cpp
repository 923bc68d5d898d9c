// Records of a referenced material tree across a reload: a standard
// material's editor and viewport settings, its name and viewport map, a
// multi/sub-object material's slots, and a map's name and G-buffer id. Each
// case builds the file's material twice (as loaded, and as the reload
// merges it again), edits the first locally, the second as the source
// changed, and checks what the reloaded material holds.
#include "plugin/records/RefBaseFixture.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimMtl.h"
#include "handlers/objects/RefAnimMultiSubMtl.h"
#include "handlers/objects/RefAnimTexmap.h"
#include "helper/KelvaronsHelper.h"
#include "io/ChunkWriter.h"
#include "mtl/BitmapTex.h"
#include "mtl/MultiMtl.h"
#include "mtl/NoticeMaps.h"
#include "mtl/StdMtl.h"
#include "records/RefMaterial.h"

#include <functional>
#include <vector>

namespace {

// A reference helper as far as material records ask it: no prefix, and the
// records that ask for PostOverride.
class MaterialHelper : public KelvaronsHelper {
public:
  MSTR GetNamePrefix() override { return MSTR(); }
  BOOL IsNested() override { return FALSE; }
  // Only collects the records. Nothing is called on them until the fixture's Reload runs their
  // PostOverride after the merge.
  void RegisterRefAnim(RefAnim* record) override { registered.push_back(record); }
  // Plain pointers in the order of registration, which is also the order PostOverride runs in.
  std::vector<RefAnim*> registered;
};

// Looks through the records that depend on anim and returns the first whose dynamic type is Kind
// or derives from it, or null. Call it again with the reloaded object to learn whether a record
// followed the reload.
template <class Kind>
Kind* RecordOf(Animatable* anim) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(anim, records);
  for (RefAnim* r : records)
    if (auto* kind = dynamic_cast<Kind*>(r)) return kind;
  return nullptr;
}

// Plays both sides of a reload by hand: a test builds the loaded and the fresh material itself,
// and Reload takes one record from the first to the second without a source file. Collect must
// come before Update, and edits belong outside Reload, where no operation state is set.
class MaterialRecordsTest : public RefBaseFixture {
protected:
  // The file's "Brick": glossiness 10, diffuse map "Grain" (id 3) shown.
  static StdMtl* Brick() {
    auto* brick = new StdMtl();
    brick->SetName(L"Brick");
    auto* grain = new BitmapTex();
    grain->SetName(L"Grain");
    grain->SetGBufID(3);
    brick->GetParamBlock(0)->SetValue(StdMtl::kDiffuseMap, 0, grain);
    GetCOREInterface()->ActivateTexture(grain, brick, -1);
    return brick;
  }
  // Reads the map from the parameter block and not from the viewport setting, so it finds the map
  // even while none is shown. Null if the slot holds no texture map.
  static Texmap* MapOf(Mtl* mtl) {
    return dynamic_cast<Texmap*>(mtl->GetParamBlock(0)->GetReferenceTarget(StdMtl::kDiffuseMap));
  }

  // The record is given the fixture's helper, so whatever asks that helper for PostOverride ends
  // up in helper.registered.
  RefMaterial* Record(Mtl* mtl) {
    return static_cast<RefMaterial*>(KeepRecord(new RefMaterial(mtl, &helper)));
  }

  // Collect, merge the fresh material in, then the end of the load.
  void Reload(RefMaterial* record, Mtl* fresh) {
    {
      // The inner block ends the Unloading state before Loading begins, so Collect and Update each
      // run under their own state.
      OperationStateScope unloading(Unloading);
      record->Collect();
    }
    OperationStateScope loading(Loading);
    record->Update(fresh);
    // Still inside the Loading scope, so what PostOverride writes is not taken for a user's edit.
    // It must not register further records: growing the vector during this loop would invalidate
    // its iterators.
    for (RefAnim* r : helper.registered) r->PostOverride();
    // A test may reload more than once; without this the second reload would run the first one's
    // records again.
    helper.registered.clear();
  }

  MaterialHelper helper;
};

// --- Standard material ----------------------------------------------------

struct Setting {
  const char* what;
  // Reads the setting as a plain int, so that flags, bit fields, ids and the viewport map can
  // share one loop.
  std::function<int(Mtl*)> get;
  std::function<void(Mtl*, int)> set;
  // The value the local edit writes; the next field is the one the source's edit writes. Where
  // they differ, as 5 and 3 do, the "edited in both" case also shows which side won.
  int local;
  int source;
};

// Reduces the tested bit to 0 or 1, so the result compares with the table's values whatever the
// bit's position.
std::function<int(Mtl*)> Flag(int bit) {
  return [bit](Mtl* m) { return m->TestMtlFlag(bit) ? 1 : 0; };
}
std::function<void(Mtl*, int)> SetFlag(int bit) {
  return [bit](Mtl* m, int v) { m->SetMtlFlag(bit, v); };
}
// Masks the field out of the flag word and shifts it down, so a row can state the field's value
// itself, such as 5.
std::function<int(Mtl*)> Field(int shift) {
  return [shift](Mtl* m) { return m->TestMtlFlag(MtlBase::kFieldMask << shift) >> shift; };
}
// Clears the field before setting it, because setting only adds bits: writing 3 over 5 would
// otherwise leave 7. The value must fit kFieldMask, or it would spill into the bits above the
// field.
std::function<void(Mtl*, int)> SetField(int shift) {
  return [shift](Mtl* m, int v) {
    m->ClearMtlFlag(MtlBase::kFieldMask << shift);
    m->SetMtlFlag(v << shift);
  };
}

TEST_F(MaterialRecordsTest, EditedSettingsKeepTheLocalValueAndTheOthersFollowTheFile) {
  const Setting settings[] = {
      {"sample type", Field(MtlBase::kSampleTypeShift), SetField(MtlBase::kSampleTypeShift), 5, 3},
      {"backlight", Flag(MtlBase::kBacklight), SetFlag(MtlBase::kBacklight), 1, 1},
      {"background", Flag(MtlBase::kBackground), SetFlag(MtlBase::kBackground), 1, 1},
      {"sample UV tiling", Field(MtlBase::kSampleUVTilingShift), SetField(MtlBase::kSampleUVTilingShift), 2, 6},
      {"video colour check", Flag(MtlBase::kVideoColorCheck), SetFlag(MtlBase::kVideoColorCheck), 1, 1},
      {"G-buffer id", [](Mtl* m) { return static_cast<int>(m->GetGBufID()); },
       [](Mtl* m, int v) { m->SetGBufID(static_cast<ULONG>(v)); }, 7, 9},
      {"hardware display", Flag(MtlBase::kHardwareDisplay), SetFlag(MtlBase::kHardwareDisplay), 1, 1},
      {"hardware display enabled", Flag(MtlBase::kHdEnabled), SetFlag(MtlBase::kHdEnabled), 1, 1},
      {"material display", Flag(MtlBase::kMtlDisplay), SetFlag(MtlBase::kMtlDisplay), 1, 1},
      // 1: the file's map shown, 0: none.
      {"viewport map", [](Mtl* m) { return m->GetActiveTexmap() ? 1 : 0; },
       [](Mtl* m, int v) {
         if (v) GetCOREInterface()->ActivateTexture(MapOf(m), m, -1);
         else GetCOREInterface()->DeActivateTexture(MapOf(m), m, -1);
       },
       0, 0},
  };
  // The values index kEdit, so both must stay in the same order.
  enum Edit { Local, Source, Both };
  constexpr const char* kEdit[] = {"edited locally", "edited in the source", "edited in both"};
  for (const Setting& s : settings) {
    for (Edit edit : {Local, Source, Both}) {
      SCOPED_TRACE(std::string(s.what) + " " + kEdit[edit]);
      StdMtl* loaded = Brick();
      RefMaterial* record = Record(loaded);
      RefAnimMtl* mtlRecord = RecordOf<RefAnimMtl>(loaded);
      ASSERT_NE(mtlRecord, nullptr);
      // Read before any edit and used only in the failure text.
      const int file = s.get(loaded);
      // Another setting edited locally, so that the record re-applies by
      // mask and not by capturing everything again.
      const bool companionIsBacklight = std::string(s.what) != "backlight";
      // The companion must never be the setting under test, so the backlight row uses the
      // background flag instead. It is set in all three cases, so even "edited in the source"
      // reloads a record that has a local edit to put back.
      loaded->SetMtlFlag(companionIsBacklight ? MtlBase::kBacklight : MtlBase::kBackground);
      if (edit != Source) s.set(loaded, s.local);

      StdMtl* fresh = Brick();
      if (edit != Local) s.set(fresh, s.source);
      Reload(record, fresh);

      // A local edit wins even when the source changed the same setting. For the G-buffer id that
      // means 7 after a local edit or both, and 9 when only the source changed.
      const int expected = edit == Source ? s.source : s.local;
      EXPECT_EQ(s.get(fresh), expected) << "the file's value was " << file;
      EXPECT_TRUE(fresh->TestMtlFlag(companionIsBacklight ? MtlBase::kBacklight : MtlBase::kBackground));
      // The record is not replaced by the reload: the same object now watches the fresh material,
      // with no edit pending from having written the local values.
      EXPECT_EQ(mtlRecord->GetAnim(), fresh);
      EXPECT_EQ(mtlRecord->TestFlag(RefAnim::Modified), 0);
      GetCOREInterface()->ResetScene();
    }
  }
}

TEST_F(MaterialRecordsTest, ABlockEditIsTheBlocksRecordsAndTheSourcesOtherValuesArrive) {
  StdMtl* loaded = Brick();
  RefMaterial* record = Record(loaded);
  RefAnimMtl* mtlRecord = RecordOf<RefAnimMtl>(loaded);
  ASSERT_NE(mtlRecord, nullptr);
  theHold.Begin();
  loaded->GetParamBlock(0)->SetValue(StdMtl::kGlossiness, 0, 77.0f);
  theHold.Accept(L"glossiness");
  EXPECT_EQ(mtlRecord->GetFlags(), 0) << "the block change the material passes on is no material edit";

  StdMtl* fresh = Brick();
  // Opacity is changed only on the source's side. If the block's record wrote back the whole block
  // instead of the edited glossiness, this 50 would be lost.
  fresh->GetParamBlock(0)->SetValue(StdMtl::kOpacity, 0, 50.0f);
  Reload(record, fresh);
  EXPECT_EQ(fresh->GetParamBlock(0)->GetFloat(StdMtl::kGlossiness), 77.0f);
  EXPECT_EQ(fresh->GetParamBlock(0)->GetFloat(StdMtl::kOpacity), 50.0f);
  // Compared with the fresh material's own map: showing the old material's "Grain" would fail here
  // although the name is the same.
  EXPECT_EQ(fresh->GetActiveTexmap(), MapOf(fresh));
}

TEST_F(MaterialRecordsTest, NamesFollowTheirRulesAndMessagesOutsideIdleRecordNothing) {
  // The owner's own material renamed: its record does not put the name back
  // (the material's RefMaterial does), the kept name follows the file.
  StdMtl* loaded = Brick();
  RefMaterial* record = Record(loaded);
  RefAnimMtl* mtlRecord = RecordOf<RefAnimMtl>(loaded);
  ASSERT_NE(mtlRecord, nullptr);
  loaded->SetName(L"Brick2");
  EXPECT_EQ(mtlRecord->TestFlag(RefAnim::Renamed), 0) << "the material's own record learns that name";
  EXPECT_EQ(mtlRecord->GetKeptName(), L"Brick2");
  StdMtl* fresh = Brick();
  {
    // The two halves of Reload are written out here so that a change can be sent between Update's
    // start of the Loading state and Update itself. PostOverride is left out, so the kept name
    // checked below is already right after Update.
    OperationStateScope unloading(Unloading);
    record->Collect();
  }
  {
    OperationStateScope loading(Loading);
    // A viewport change the load makes is not the user's.
    GetCOREInterface()->DeActivateTexture(MapOf(loaded), loaded, -1);
    EXPECT_EQ(mtlRecord->GetMask(), 0);
    record->Update(fresh);
  }
  // Looked up afresh, which also checks that a record now depends on the reloaded material.
  mtlRecord = RecordOf<RefAnimMtl>(fresh);
  ASSERT_NE(mtlRecord, nullptr);
  // Compared with the name the material really has, since putting a name back is not this record's
  // part.
  EXPECT_EQ(mtlRecord->GetKeptName(), fresh->GetName());

  // Undoing a rename refreshes the kept name only.
  theHold.Begin();
  fresh->SetName(L"Other");
  theHold.Accept(L"rename");
  // Cleared by hand after the rename, so that the last check would catch the undo setting the flag
  // again.
  mtlRecord->SetFlag(RefAnim::Renamed, FALSE, FALSE);
  theHold.Undo();
  EXPECT_EQ(mtlRecord->GetKeptName(), fresh->GetName());
  EXPECT_EQ(mtlRecord->TestFlag(RefAnim::Renamed), 0);
}

TEST_F(MaterialRecordsTest, IdsCompareByTheirLowByte) {
  // An untouched material whose id is 300 keeps it through reloads.
  StdMtl* loaded = Brick();
  // 300 is 256 + 44, so its low byte is 44. Comparing the full id with a kept byte would make this
  // untouched material look edited, and the mask below would not be 0.
  loaded->SetGBufID(300);
  RefMaterial* record = Record(loaded);
  StdMtl* fresh = Brick();
  fresh->SetGBufID(300);
  Reload(record, fresh);
  EXPECT_EQ(fresh->GetGBufID(), 300u);
  ASSERT_NE(RecordOf<RefAnimMtl>(fresh), nullptr);
  EXPECT_EQ(RecordOf<RefAnimMtl>(fresh)->GetMask(), 0);

  // A map's id moved from 3 to 259 is the same byte: no local change.
  Texmap* map = MapOf(fresh);
  // 259 is 256 + 3. As the record sees no change, the next reload brings the file's 3 and not the
  // local 259.
  map->SetGBufID(259);
  StdMtl* again = Brick();
  // The same record is reloaded a second time, now from fresh to again.
  Reload(record, again);
  EXPECT_EQ(MapOf(again)->GetGBufID(), 3u);
  ASSERT_NE(RecordOf<RefAnimTexmap>(MapOf(again)), nullptr);
  EXPECT_EQ(RecordOf<RefAnimTexmap>(MapOf(again))->GetFlags(), 0);
}

TEST_F(MaterialRecordsTest, AMapKeepsItsLocalNameAndIdAndACloneKeepsTheId) {
  StdMtl* loaded = Brick();
  RefMaterial* record = Record(loaded);
  auto* mapRecord = RecordOf<RefAnimTexmap>(MapOf(loaded));
  ASSERT_NE(mapRecord, nullptr);
  MapOf(loaded)->SetName(L"Grain2");
  MapOf(loaded)->SetGBufID(7);
  StdMtl* fresh = Brick();
  Reload(record, fresh);
  EXPECT_EQ(MapOf(fresh)->GetName(), L"Grain2");
  EXPECT_EQ(MapOf(fresh)->GetGBufID(), 7u);

  // The clone is taken after the reload, so it also shows that the record still holds the local
  // name and id once they have been put back.
  DefaultRemapDir remap;
  auto* copy = static_cast<RefAnimTexmap*>(mapRecord->Clone(remap));
  EXPECT_EQ(copy->GetKeptID(), 7) << "a Toggled copy writes the id the user set";
  EXPECT_EQ(copy->GetKeptName(), L"Grain2");
  EXPECT_TRUE(copy->TestFlag(RefAnim::Toggled));
  // Nothing refers to the copy, so the test has to let it delete itself.
  copy->MaybeAutoDelete();
}

TEST_F(MaterialRecordsTest, EditsTheTwoWatchedMapClassesReportKeepTheLocalMap) {
  const struct {
    const char* what;
    std::function<Texmap*()> make;
    ParamID edited;
    ParamID ignored;
  } maps[] = {
      {"stacked map's layers", [] { return new StackedMap(); }, StackedMap::kLayers, StackedMap::kMix},
      {"ramp map's ramp", [] { return new RampMap(); }, RampMap::kRamp, RampMap::kStart},
  };
  for (const auto& m : maps) {
    SCOPED_TRACE(m.what);
    // Each call makes a new map, so the loaded and the fresh material never share one and the
    // pointer comparison at the end means something.
    auto withMap = [&] {
      auto* mtl = new StdMtl();
      mtl->GetParamBlock(0)->SetValue(StdMtl::kDiffuseMap, 0, m.make());
      return mtl;
    };
    StdMtl* loaded = withMap();
    RefMaterial* record = Record(loaded);
    Texmap* local = MapOf(loaded);
    auto* mapRecord = RecordOf<RefAnimTexmap>(local);
    ASSERT_NE(mapRecord, nullptr);
    IParamBlock2* pb = local->GetParamBlock(0);
    // The ignored parameter need not be a float, so its type decides between a number and a
    // colour. It is set before the watched one, because a Modified mark already there would hide a
    // wrong reaction.
    if (pb->GetParameterType(m.ignored) == TYPE_FLOAT) pb->SetValue(m.ignored, 0, 0.5f);
    else pb->SetValue(m.ignored, 0, Color(1, 0, 0));
    EXPECT_EQ(mapRecord->TestFlag(RefAnim::Modified), 0) << "another parameter is no edit of the map";
    pb->SetValue(m.edited, 0, 2);
    EXPECT_TRUE(mapRecord->TestFlag(RefAnim::Modified));

    StdMtl* fresh = withMap();
    Reload(record, fresh);
    // The pointer itself must match: the whole local map is carried over, not values copied onto
    // the fresh map.
    EXPECT_EQ(MapOf(fresh), local) << "the local map takes the reloaded one's place";
    GetCOREInterface()->ResetScene();
  }
}

TEST_F(MaterialRecordsTest, AShortSettingsChunkFailsTheLoadWithTheReadsResult) {
  RefAnimMtl record;
  ChunkWriter writer;
  writer.BeginChunk(RefAnimMtl::kSettingsChunk);
  // Five bytes are fewer than the settings chunk needs, so the read fails partway.
  const BYTE five[5] = {1, 0, 0, 0, 0};
  writer.Write(five, sizeof(five));
  writer.EndChunk();
  const IOResult res = LoadChunks(record, writer.Bytes());
  EXPECT_NE(res, IO_OK);
  // IO_END is the usual sign that no chunks are left, so returning it here would pass the failed
  // read off as a normal end.
  EXPECT_NE(res, IO_END);
}

// --- Multi/sub-object material ---------------------------------------------

TEST_F(MaterialRecordsTest, ChangedSlotsAreWrittenOntoTheReloadedMaterial) {
  auto build = [](int slots) {
    auto* tiles = new MultiMtl(FALSE, slots);
    tiles->SetName(L"Tiles");
    return tiles;
  };
  MultiMtl* loaded = build(3);
  RefMaterial* record = Record(loaded);
  auto* multi = RecordOf<RefAnimMultiSubMtl>(loaded);
  ASSERT_NE(multi, nullptr);
  IParamBlock2* pb = loaded->GetParamBlock(0);

  // The slot's own material assigned again is no change.
  pb->SetValue(MultiMtl::kMaterialList, 0, loaded->GetSubMtl(0), 0);
  EXPECT_EQ(multi->GetFlags(), 0);

  auto* glass = new StdMtl();
  glass->SetName(L"Glass");
  pb->SetValue(MultiMtl::kMaterialList, 0, glass, 1);
  pb->SetValue(MultiMtl::kMaterialIDList, 0, 5, 0);
  pb->SetValue(MultiMtl::kNames, 0, L"Rim", 2);
  // Renames the same slot again; the entry for slot 2 must be updated and not joined by a second
  // one.
  pb->SetValue(MultiMtl::kNames, 0, L"Edge", 2);
  pb->SetValue(MultiMtl::kMapEnabled, 0, 0, 2);
  EXPECT_TRUE(multi->TestFlag(RefAnim::Modified));
  ASSERT_EQ(multi->GetChangedNames().size(), 1u) << "one entry per slot, with the latest name";
  EXPECT_EQ(multi->GetChangedNames()[0]->name, L"Edge");

  // The source now has 8 slots and another id in slot 2; the local count is 5.
  loaded->SetNumSubMtls(5);
  EXPECT_EQ(multi->GetNumMtls(), 5);
  MultiMtl* fresh = build(8);
  // Slot 1 got a local material but no local id. Materials and ids are kept apart, so after the
  // reload this slot holds the local "Glass" together with the source's id 9.
  fresh->GetParamBlock(0)->SetValue(MultiMtl::kMaterialIDList, 0, 9, 1);
  Reload(record, fresh);
  IParamBlock2* fp = fresh->GetParamBlock(0);
  // The local count wins over the source's 8 slots.
  EXPECT_EQ(fresh->NumSubMtls(), 5);
  EXPECT_EQ(fresh->GetSubMtl(1), glass);
  EXPECT_EQ(fp->GetInt(MultiMtl::kMaterialIDList, 0, 0), 5);
  EXPECT_EQ(fp->GetInt(MultiMtl::kMaterialIDList, 0, 1), 9) << "an untouched slot follows the file";
  EXPECT_EQ(MSTR(fp->GetStr(MultiMtl::kNames, 0, 2)), L"Edge");
  EXPECT_EQ(fp->GetInt(MultiMtl::kMapEnabled, 0, 2), 0);

  // Saved and loaded back, the entries are the same (the two slots the
  // count added came with a material and an id each).
  RefAnimMultiSubMtl copy;
  // Saved after the reload, so this also shows that re-applying the entries does not use them up.
  ASSERT_EQ(LoadChunks(copy, SavedChunks(*multi)), IO_OK);
  EXPECT_EQ(copy.GetNumMtls(), 5);
  // Materials and ids are compared with the original's counts because growing the material added
  // entries to both; states and names were touched in one slot only, so those counts are fixed.
  EXPECT_EQ(copy.GetChangedMtls().size(), multi->GetChangedMtls().size());
  EXPECT_EQ(copy.GetChangedIDs().size(), multi->GetChangedIDs().size());
  EXPECT_EQ(copy.GetChangedStates().size(), 1u);
  ASSERT_EQ(copy.GetChangedNames().size(), 1u);
  EXPECT_EQ(copy.GetChangedNames()[0]->slot, 2);
}

TEST_F(MaterialRecordsTest, EntriesBeyondAShorterReloadedMaterialAreSkippedAndReplacedRecordsOnlyReapplyGenerically) {
  auto* loaded = new MultiMtl(FALSE, 3);
  RefMaterial* record = Record(loaded);
  auto* multi = RecordOf<RefAnimMultiSubMtl>(loaded);
  ASSERT_NE(multi, nullptr);
  loaded->GetParamBlock(0)->SetValue(MultiMtl::kMaterialIDList, 0, 7, 0);
  // Slot 2 does not exist in the two-slot material below. This entry has to be passed over,
  // without growing the material and without stopping slot 0 from getting its 7.
  loaded->GetParamBlock(0)->SetValue(MultiMtl::kMaterialIDList, 0, 8, 2);
  auto* fresh = new MultiMtl(FALSE, 2);
  Reload(record, fresh);
  EXPECT_EQ(fresh->NumSubMtls(), 2);
  EXPECT_EQ(fresh->GetParamBlock(0)->GetInt(MultiMtl::kMaterialIDList, 0, 0), 7);

  // Set by hand while the id entries are still in the record. Slot 0 must then keep the new
  // material's own id 1; a 7 would mean the entry was written.
  multi->SetFlag(RefAnim::Replaced, TRUE, FALSE);
  auto* replaced = new MultiMtl(FALSE, 3);
  Reload(record, replaced);
  EXPECT_EQ(replaced->GetParamBlock(0)->GetInt(MultiMtl::kMaterialIDList, 0, 0), 1)
      << "a Replaced record's entries are not written";
}

TEST_F(MaterialRecordsTest, AFailedMultiSubLoadEmptiesTheTables) {
  ChunkWriter writer;
  const int numMtls = 4;
  // An entry is the value followed by its slot: id 5 for slot 0.
  const int id[2] = {5, 0};
  writer.BeginChunk(RefAnimMultiSubMtl::kNumMtlsChunk);
  writer.Write(&numMtls, sizeof(numMtls));
  writer.EndChunk();
  writer.BeginChunk(RefAnimMultiSubMtl::kIDChunk);
  writer.Write(id, sizeof(id));
  writer.EndChunk();
  writer.BeginChunk(RefAnimMultiSubMtl::kStateChunk);
  // Writes only the first int of the pair. The count and id chunks before it are complete, so the
  // load fails with tables already partly filled.
  writer.Write(id, sizeof(int)); // the slot is missing
  writer.EndChunk();
  RefAnimMultiSubMtl record;
  EXPECT_NE(LoadChunks(record, writer.Bytes()), IO_OK);
  // A failed load leaves no partial state: the count read as 4 goes back to -1, and the id entry
  // that was read is dropped as well.
  EXPECT_EQ(record.GetNumMtls(), -1);
  EXPECT_TRUE(record.GetChangedIDs().empty());
  EXPECT_TRUE(record.GetChangedStates().empty());
}

} // namespace

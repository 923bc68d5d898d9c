// RefMaterial, the record of one merged material: learning local renames
// with and without the reference's prefix, the load's private rename
// message, re-targeting on a reload (the scene material library's entries
// follow), its chunks, which references count as real, and how its failures
// are reported.
#include "RefBaseFixture.h"
#include "plugin/support/RecordChunks.h"

#include "helper/KelvaronsHelper.h"
#include "io/ChunkReader.h"
#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"
#include "mtl/MtlBaseLib.h"
#include "mtl/StdMtl.h"
#include "objects/BoxObject.h"
#include "records/AnimPath.h"
#include "records/RefBaseHelperLink.h"
#include "records/RefMaterial.h"
#include "util/RecordIdentity.h"

#include <gmock/gmock.h>

#include <functional>
#include <span>
#include <stdexcept>
#include <unordered_map>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A reference helper as far as a record asks it: the name prefix and the
// PersistRef switch.
class PrefixHelper : public KelvaronsHelper {
public:
  MSTR GetNamePrefix() override { return prefix; }
  BOOL IsNested() override { return FALSE; }
  BOOL GetPersistRef() override { return persist; }
  MSTR prefix;
  BOOL persist = FALSE;
};

// A standard material that fails on demand, as a material of a broken
// plug-in would.
class BrokenMtl : public StdMtl {
public:
  void SetName(MSTR name) override {
    // The check comes before the base call, so a failed rename leaves the material with the name
    // it had.
    if (brokenName) Fail();
    StdMtl::SetName(std::move(name));
  }
  int NumSubs() override {
    if (brokenSubs) Fail();
    return StdMtl::NumSubs();
  }
  bool brokenName = false;
  bool brokenSubs = false;
  // Picks what Fail throws: a MAXException, whose text the records' reports repeat, or a plain
  // std::runtime_error, which they call an unknown error.
  bool hostError = true;

private:
  void Fail() {
    if (hostError) throw MAXException(L"material unreadable", 0);
    throw std::runtime_error("not a host error");
  }
};

StdMtl* Named(const MCHAR* name) {
  auto* mtl = new StdMtl();
  mtl->SetName(name);
  return mtl;
}

std::string Text(const MSTR& s) { return s.ToUTF8(); }

class RefMaterialTest : public RefBaseFixture {
protected:
  void SetUp() override {
    RefBaseFixture::SetUp();
    lib->DeleteAll();
  }
  void TearDown() override {
    RefBaseFixture::TearDown();
    lib->DeleteAll();
  }

  // A record of material kept in the scene by a holder node.
  RefMaterial* Record(Mtl* material) {
    // The record gets the address of the fixture's helper, so changing helper.prefix or
    // helper.persist later also acts on records made earlier. The cast is unchecked and holds
    // because the argument is a RefMaterial.
    return static_cast<RefMaterial*>(KeepRecord(new RefMaterial(material, &helper)));
  }
  static bool Has(RefMaterial* record, USHORT flag) { return (record->GetMaterialFlags() & flag) != 0; }
  // A node that wears material, so that the scene keeps it (and frees it).
  static void MakeNodeFor(Mtl* material) { GetCOREInterface()->CreateObjectNode(new BoxObject)->SetMtl(material); }

  PrefixHelper helper;
  MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
};

TEST_F(RefMaterialTest, StandsForItsMaterialAsThePathRoot) {
  StdMtl* wood = Named(L"Wood");
  RefMaterial* record = Record(wood);
  EXPECT_EQ(record->GetName(), L"Wood");
  EXPECT_EQ(record->GetTarget(), wood);
  EXPECT_EQ(FindRefBase(wood), record);
  EXPECT_EQ(record->GetRootAnim(), record);
  EXPECT_EQ(record->GetOwner(), &helper);
  EXPECT_FALSE(record->IsOverridden());

  MSTR name;
  EXPECT_EQ(record->NumSubs(), 1);
  // Path children count from 1 here, as 0 is the place of the custom attributes, while the same
  // material is reference 0 in CanTransferReference below.
  EXPECT_EQ(GetPathSub(record, nullptr, 1, name, -1), wood);
  EXPECT_EQ(name, L"Material");
  EXPECT_TRUE(record->CanTransferReference(0));
  EXPECT_FALSE(record->CanTransferReference(1));
  EXPECT_EQ(Text(record->GetTypeName()), "RefMaterial");
}

TEST_F(RefMaterialTest, LearnsLocalRenamesWithAndWithoutThePrefix) {
  const struct {
    const wchar_t* prefix;
    const wchar_t* rename;
    bool overridden;
    bool unprefixed;
    const wchar_t* localName;
  } cases[] = {
      {L"Ref", L"Ref_Wood", false, false, L""},  // the expected name: a rename of the prefix logic
      {L"Ref", L"Ref_Oak", true, false, L"Oak"}, // prefix kept: stored without it
      {L"Ref", L"Oak", true, true, L"Oak"},      // prefix dropped by the user
      {L"", L"Oak", true, false, L"Oak"},        // no prefix: never unprefixed
      {L"", L"Ref_Wood", true, false, L"Ref_Wood"}, // no prefix to strip
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WStr(c.rename).ToUTF8() + " under prefix " + WStr(c.prefix).ToUTF8());
    // The prefix must be set before the rename, since the learned name depends on it: under Ref,
    // Ref_Oak is cut to Oak, but with an empty prefix Ref_Wood stays whole and counts as a local
    // name.
    helper.prefix = c.prefix;
    StdMtl* wood = Named(L"Wood");
    RefMaterial* record = Record(wood);
    // An open hold puts the rename and the flags learned from it into one undo step, which the
    // Undo below takes back together.
    theHold.Begin();
    wood->SetName(c.rename);
    theHold.Accept(L"rename");
    EXPECT_EQ(Has(record, RefMaterial::OverriddenName), c.overridden);
    EXPECT_EQ(Has(record, RefMaterial::NameUnprefixed), c.unprefixed);
    EXPECT_EQ(record->GetOverriddenName(), c.localName);
    EXPECT_EQ(record->IsOverridden() != FALSE, c.overridden);

    // Undo takes the learned flags back and learns nothing from the name
    // coming back.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(record->GetMaterialFlags(), 0);
  }
}

TEST_F(RefMaterialTest, PrefixChangesRenameOnlyPrefixedNames) {
  StdMtl* oak = Named(L"Oak");
  RefMaterial* record = Record(oak);
  helper.prefix = L"Ref";
  // PrefixRename marks the rename as the prefix logic's own. In Idle the record would learn from a
  // name change, as it does from the SetName calls further down.
  SetOperationState(PrefixRename);
  record->ApplyNamePrefix(L"Ref");
  SetOperationState(Idle);
  EXPECT_EQ(oak->GetName(), L"Ref_Oak");
  EXPECT_EQ(record->GetMaterialFlags(), 0) << "the prefix logic's rename is not learned";

  // Back in Idle this counts as a user's rename. The record drops Ref_ and keeps Birch as the
  // local name, with NameUnprefixed clear, so the next prefix change still applies to it.
  oak->SetName(L"Ref_Birch");
  EXPECT_EQ(record->GetOverriddenName(), L"Birch");
  EXPECT_FALSE(Has(record, RefMaterial::NameUnprefixed));
  helper.prefix = L"Lib";
  SetOperationState(PrefixRename);
  // The new name is built from the stored local name, not from the key Oak: Lib, an underscore and
  // Birch give Lib_Birch.
  record->ApplyNamePrefix(L"Lib");
  SetOperationState(Idle);
  EXPECT_EQ(oak->GetName(), L"Lib_Birch");

  oak->SetName(L"Elm");
  EXPECT_TRUE(Has(record, RefMaterial::NameUnprefixed));
  record->ApplyNamePrefix(L"Other");
  EXPECT_EQ(oak->GetName(), L"Elm") << "an unprefixed local name keeps its name";
  oak->SetName(L"Ash");
  EXPECT_EQ(record->GetOverriddenName(), L"Ash");

  // Outside Idle nothing is learned.
  StdMtl* fir = Named(L"Fir");
  RefMaterial* quiet = Record(fir);
  SetOperationState(Unloading);
  fir->SetName(L"Spruce");
  SetOperationState(Idle);
  EXPECT_EQ(quiet->GetMaterialFlags(), 0);
}

TEST_F(RefMaterialTest, LoadRenameMessageBecomesTheLocalNameAndSurvivesTheReload) {
  StdMtl* wood = Named(L"Wood");
  SetOperationState(Loading);
  RefMaterial* record = Record(wood);
  // The load renames the clashing material and tells its record.
  wood->SetName(L"Wood001");
  EXPECT_EQ(record->GetMaterialFlags(), 0) << "renames are not learned while loading";
  // The message carries no name. The record reads Wood001 from the material itself, so the rename
  // has to be done before the message is sent.
  wood->NotifyDependents(FOREVER, 0, REFMSG_KV_MATERIAL_RENAMED, REFRECORD_SUPER_CLASS_ID, FALSE);
  EXPECT_TRUE(Has(record, RefMaterial::OverriddenName));
  EXPECT_EQ(record->GetOverriddenName(), L"Wood001");
  EXPECT_EQ(record->GetName(), L"Wood") << "the matching key stays";

  // The next reload merges a material named Wood again.
  StdMtl* reloaded = Named(L"Wood");
  // Update moves the record to the new material and puts the local name on it, Wood becoming
  // Wood001. The key Wood is untouched, so a later reload can still be matched by it.
  record->Update(reloaded);
  SetOperationState(Idle);
  EXPECT_EQ(reloaded->GetName(), L"Wood001");
  EXPECT_EQ(record->GetTarget(), reloaded);
}

TEST_F(RefMaterialTest, UpdateReplacesTheLibraryEntriesOfTheOldMaterialInPlace) {
  StdMtl* old = Named(L"Wood");
  StdMtl* before = Named(L"Steel");
  StdMtl* after = Named(L"Glass");
  lib->Add(before);
  // The old material sits between two others so that replacement in place can be told from removal
  // and appending, which would put fresh at index 2.
  lib->Add(old);
  lib->Add(after);
  RefMaterial* record = Record(old);
  // The handle is taken while the material exists. After Update the pointer old may refer to freed
  // memory, but a handle can still be asked whether its object is alive.
  const AnimHandle oldHandle = Animatable::GetHandleByAnim(old);

  StdMtl* fresh = Named(L"Wood");
  SetOperationState(Loading);
  record->Update(fresh);
  record->Update(nullptr); // no material: nothing happens
  SetOperationState(Idle);

  ASSERT_EQ(lib->Count(), 3);
  EXPECT_EQ((*lib)[0], before);
  EXPECT_EQ((*lib)[1], fresh);
  EXPECT_EQ((*lib)[2], after);
  EXPECT_EQ(record->GetTarget(), fresh);
  EXPECT_EQ(FindRefBase(fresh), record);
  EXPECT_FALSE(Alive(oldHandle)) << "nothing holds the old material any more";
}

// --- Chunks -------------------------------------------------------------

// The top-level chunk ids of a stream.
std::vector<int> ChunkIds(const std::vector<BYTE>& bytes) {
  std::vector<int> ids;
  ChunkReader reader(std::span<const BYTE>(bytes.data(), bytes.size()));
  // CloseChunk moves past whatever was left unread, so the loop steps from one top-level chunk to
  // the next without knowing their contents. A result other than IO_OK ends it, whether from the
  // end of the data or from an error.
  while (reader.OpenChunk() == IO_OK) {
    ids.push_back(reader.CurChunkID());
    reader.CloseChunk();
  }
  return ids;
}

TEST_F(RefMaterialTest, ChunksHoldTheLocalNameOnlyWhenThereIsOne) {
  StdMtl* wood = Named(L"Wood");
  RefMaterial* record = Record(wood);
  const std::vector<BYTE> plain = SavedChunks(*record);
  // Chunk 9 holds the matching key, 10 the flag word, 11 the local name and 0x22 the number of
  // entries in the record table. Without a local name chunk 11 is left out, while the flag word is
  // written even when it is 0.
  EXPECT_EQ(ChunkIds(plain), (std::vector<int>{0, 9, 10, 0x22}));
  ChunkReader reader(std::span<const BYTE>(plain.data(), plain.size()));
  reader.OpenChunk();
  reader.CloseChunk();
  reader.OpenChunk();
  reader.CloseChunk();
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  // The start value has all bits set, so the 0 checked below must have come from the stream.
  USHORT flags = 0xFFFF;
  EXPECT_EQ(reader.GetU16(flags), IO_OK);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(reader.Remaining(), 0u);

  wood->SetName(L"Oak");
  const std::vector<BYTE> renamed = SavedChunks(*record);
  EXPECT_EQ(ChunkIds(renamed), (std::vector<int>{0, 9, 10, 11, 0x22}));
  RefMaterial loaded;
  ASSERT_EQ(LoadChunks(loaded, renamed), IO_OK);
  EXPECT_EQ(loaded.GetName(), L"Wood");
  EXPECT_EQ(loaded.GetOverriddenName(), L"Oak");
  EXPECT_EQ(loaded.GetMaterialFlags(), RefMaterial::OverriddenName);
  EXPECT_EQ(loaded.NumRefAnims(), record->NumRefAnims());

  // Any order, unknown chunks skipped; a short flag word is a read error
  // that empties the table.
  ChunkWriter shuffled;
  // The table size comes first and there is no flag chunk 10 at all. The loader still keeps the
  // local name from chunk 11, so name and flag can disagree after a load; Clone then leaves such a
  // name out.
  shuffled.BeginChunk(0x22);
  shuffled.PutI32(2);
  shuffled.EndChunk();
  shuffled.BeginChunk(0x55);
  shuffled.PutU32(7);
  shuffled.EndChunk();
  shuffled.BeginChunk(11);
  shuffled.PutWString(L"Local");
  shuffled.EndChunk();
  shuffled.BeginChunk(9);
  shuffled.PutWString(L"Pine");
  shuffled.EndChunk();
  RefMaterial any;
  ASSERT_EQ(LoadChunks(any, shuffled.Bytes()), IO_OK);
  EXPECT_EQ(any.GetName(), L"Pine");
  EXPECT_EQ(any.GetOverriddenName(), L"Local");
  EXPECT_EQ(any.NumRefAnims(), 2);

  ChunkWriter broken;
  // The table is sized to 2 before the bad chunk is met, so the count of 0 at the end shows that
  // the failure cleared it.
  broken.BeginChunk(0x22);
  broken.PutI32(2);
  broken.EndChunk();
  broken.BeginChunk(10);
  broken.PutU8(1);
  broken.EndChunk();
  RefMaterial failed;
  EXPECT_NE(LoadChunks(failed, broken.Bytes()), IO_OK);
  EXPECT_EQ(failed.NumRefAnims(), 0);
}

TEST_F(RefMaterialTest, RecordComesBackFromASceneFileOnItsMaterial) {
  StdMtl* wood = Named(L"Wood");
  RefMaterial* record = Record(wood);
  wood->SetName(L"Oak");
  ASSERT_TRUE(Has(record, RefMaterial::OverriddenName));
  SaveAndReopen("material.kvs");

  RefMaterial* loaded = nullptr;
  // The old pointers are not used after the reopen; the record is looked up among the live
  // animatables. One without a material is passed over, and returning false ends the search at the
  // first match.
  Animatable::EnumerateAll([&](Animatable* anim) {
    if (auto* r = dynamic_cast<RefMaterial*>(anim); r && r->GetTarget()) loaded = r;
    return loaded == nullptr;
  });
  ASSERT_NE(loaded, nullptr);
  auto* material = dynamic_cast<StdMtl*>(loaded->GetTarget());
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetName(), L"Oak");
  EXPECT_EQ(FindRefBase(material), loaded);
  EXPECT_EQ(loaded->GetName(), L"Wood");
  EXPECT_EQ(loaded->GetOverriddenName(), L"Oak");
}

TEST_F(RefMaterialTest, MaterialIsWeakWhileStrippingUnlessLocDepOrPersistent) {
  // A hand-written flag chunk sets OverriddenLocDep without a rename, so OverriddenName stays
  // clear and the flag's own effect is tested.
  ChunkWriter locDep;
  locDep.BeginChunk(10);
  locDep.PutU16(RefMaterial::OverriddenLocDep);
  locDep.EndChunk();
  StdMtl* wood = Named(L"Wood");
  auto* withLocDep = static_cast<RefMaterial*>(KeepRecord(new RefMaterial));
  ASSERT_EQ(LoadChunks(*withLocDep, locDep.Bytes()), IO_OK);
  withLocDep->SetOwner(&helper);
  withLocDep->ReplaceReference(0, wood);
  RefMaterial* plain = Record(wood);
  EXPECT_TRUE(withLocDep->IsOverridden());

  // In these four states the material counts as real if the record has OverriddenLocDep or the
  // helper persists its references; a plain record lets it go. Loading, checked after the loop,
  // counts it even for the plain record.
  for (OperationState state : {Unloading, PreSave, Saved, Duplicating}) {
    SetOperationState(state);
    EXPECT_TRUE(withLocDep->IsRealDependency(wood)) << state;
    EXPECT_FALSE(plain->IsRealDependency(wood)) << state;
    helper.persist = TRUE;
    EXPECT_TRUE(plain->IsRealDependency(wood)) << state;
    helper.persist = FALSE;
  }
  SetOperationState(Loading);
  EXPECT_TRUE(plain->IsRealDependency(wood));
  SetOperationState(Idle);
}

TEST_F(RefMaterialTest, CloneCopiesNamesAndFlagsButNotTheMaterial) {
  // There is a local name in chunk 11 but no flag word, which gives the record a stale name with
  // OverriddenName clear.
  ChunkWriter bytes;
  bytes.BeginChunk(9);
  bytes.PutWString(L"Wood");
  bytes.EndChunk();
  bytes.BeginChunk(11);
  bytes.PutWString(L"Stale");
  bytes.EndChunk();
  RefMaterial stale;
  ASSERT_EQ(LoadChunks(stale, bytes.Bytes()), IO_OK);
  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefMaterial*>(stale.Clone(remap));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), L"Wood");
  EXPECT_EQ(copy->GetOverriddenName(), L"") << "a local name counts only with its flag";
  copy->DeleteThis();

  StdMtl* wood = Named(L"Wood");
  RefMaterial* record = Record(wood);
  wood->SetName(L"Oak");
  auto* renamed = dynamic_cast<RefMaterial*>(record->Clone(remap));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->GetOverriddenName(), L"Oak");
  EXPECT_EQ(renamed->GetMaterialFlags(), record->GetMaterialFlags());
  EXPECT_EQ(renamed->GetTarget(), nullptr);
  renamed->DeleteThis();
}

TEST_F(RefMaterialTest, InfoTextsNameTheMaterialAndTheFlags) {
  StdMtl* wood = Named(L"Wood");
  RefMaterial* record = Record(wood);
  wood->SetName(L"Oak");
  const int id = RecordIdentity(wood);
  // The qualified call fetches the base class's part of the text, so the expected string follows
  // the table's real content instead of repeating it.
  const std::string refAnims = Text(record->RefBase::GetInfo());
  EXPECT_EQ(Text(record->GetInfo()), "Material Name: Wood - " + std::to_string(id) +
                                          "\n\n\nOverriddenName:  - 2\nOverriddenLocDep:  - 0" + refAnims);

  record->PrintInfo(0);
  EXPECT_THAT(Listener(), StartsWith("\nRefMaterial: Wood - " + std::to_string(id) + "\nRefAnims: "));
  the_listener->ClearText();
  record->PrintInfo(1);
  EXPECT_THAT(Listener(), StartsWith("\n\n***************************\nRefMaterial: Wood - " + std::to_string(id) +
                                     "\n\n\nOverriddenName:  - 2\nOverriddenLocDep:  - 0RefAnims: "));
}

// --- Failures -----------------------------------------------------------

// The message of what body throws.
template <class Body>
std::string Thrown(Body body) {
  // Only MAXException is caught, so the std::runtime_error from BrokenMtl must already have been
  // turned into one by the record. If it escaped, the test would fail with that exception.
  try {
    body();
  } catch (const MAXException& e) {
    return Text(e.ErrorMessage());
  }
  return "(nothing thrown)";
}

TEST_F(RefMaterialTest, FailuresAreReportedAndLeaveTheRecordWithoutItsMaterial) {
  for (bool hostError : {true, false}) {
    SCOPED_TRACE(hostError ? "host error" : "other error");
    // The two kinds of failure are reported differently. A host error gives "Error Creating
    // RefMaterial" and ends with a blank line and the host's text; another error gives "Unknown
    // Error Creating RefMaterial" and has nothing after the record count.
    const std::string unknown = hostError ? "" : "Unknown ";
    const std::string inner = hostError ? "\n\nmaterial unreadable" : "";

    // Creation (records are made while a load runs).
    auto* broken = new BrokenMtl();
    broken->SetName(L"Broken");
    // The node keeps the material alive once the failing constructor lets go of it; without it the
    // FindRefBase call below could work on a freed object.
    MakeNodeFor(broken);
    broken->brokenSubs = true;
    broken->hostError = hostError;
    SetOperationState(Loading);
    const std::string created = Thrown([&] { new RefMaterial(broken, &helper); });
    SetOperationState(Idle);
    EXPECT_THAT(created, StartsWith(unknown + "Error Creating RefMaterial\nMaterial Name: Broken - "));
    EXPECT_THAT(created, EndsWith("RefAnims: 0" + inner));
    EXPECT_EQ(FindRefBase(broken), nullptr) << "the failed record let its material go";
    broken->brokenSubs = false;

    // Update: the local name cannot be put on the reloaded material.
    StdMtl* wood = Named(L"Wood");
    RefMaterial* record = Record(wood);
    wood->SetName(L"Oak");
    auto* reloaded = new BrokenMtl();
    reloaded->brokenName = true;
    reloaded->hostError = hostError;
    MakeNodeFor(reloaded);
    const std::string updated = Thrown([&] { record->Update(reloaded); });
    // The identity is that of reloaded, not of wood: the record had already moved to the new
    // material when SetName threw.
    EXPECT_THAT(updated, StartsWith(unknown + "Error Updating RefMaterial\nMaterial Name: Wood - " +
                                    std::to_string(RecordIdentity(reloaded)) + "\n\n"));
    EXPECT_THAT(updated, EndsWith(inner.empty() ? "RefAnims: " + std::to_string(record->NumRefAnims()) : inner));
    EXPECT_EQ(record->GetTarget(), nullptr);
    EXPECT_EQ(FindRefBase(reloaded), nullptr);
    // The record is not left busy: a later update works.
    StdMtl* again = Named(L"Wood");
    record->Update(again);
    EXPECT_EQ(record->GetTarget(), again);
    EXPECT_EQ(again->GetName(), L"Oak");

    // Collect: the material's structure cannot be read any more.
    auto* fragile = new BrokenMtl();
    fragile->hostError = hostError;
    MakeNodeFor(fragile);
    // The record is made while the material still works; breaking NumSubs first would fail in the
    // constructor, as in the first case.
    RefMaterial* collecting = Record(fragile);
    fragile->brokenSubs = true;
    fragile->NotifyDependents(FOREVER, 214, REFMSG_CONTROLREF_CHANGE); // compare at the next collect
    const std::string collected = Thrown([&] { collecting->Collect(); });
    EXPECT_THAT(collected, StartsWith(unknown + "Error Collecting RefMaterial\nMaterial Name: "));
    EXPECT_EQ(collecting->GetTarget(), nullptr);
    fragile->brokenSubs = false;
  }
}

TEST_F(RefMaterialTest, FailureWhileHandlingAMessageGoesToTheListener) {
  for (bool hostError : {true, false}) {
    the_listener->ClearText();
    auto* fragile = new BrokenMtl();
    fragile->hostError = hostError;
    Record(fragile);
    fragile->brokenSubs = true;
    // With PART_ALL the record compares at once, inside the notification, unlike 214 above. The
    // exception must not pass into the sender, so the record writes it to the listener instead.
    EXPECT_NO_THROW(fragile->NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE));
    EXPECT_EQ(Listener(), hostError ? "\nError Handling Change In RefMaterial: material unreadable"
                                    : "\nError Handling Change In RefMaterial: Unknown Error");
    fragile->brokenSubs = false;
  }
}

} // namespace

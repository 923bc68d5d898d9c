// The bevel-profile record: a swapped profile is found by Collect and put
// into the reloaded modifier; with parameter 6 on, an edit of the sections
// data counts while one passing through from the profile is absorbed, and
// with it off nothing counts; a record re-bound by a reload holds the fresh
// modifier's references, so a LocDep record stays unmarked at the next
// Collect; the chunks load back without the pending flag.
#include "plugin/handlers/ObjectKindFixture.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimBevelProfile.h"
#include "objects/BevelProfileModifier.h"

namespace {

using RefAnimBevelProfileTest = ObjectKindFixture;

BevelProfileModifier* Modifier(int editProfile) {
  auto* mod = new BevelProfileModifier;
  mod->GetParamBlock(0)->SetValue(BevelProfileModifier::kEditProfile, 0, editProfile);
  return mod;
}

BevelProfileData* Data(BevelProfileModifier* mod, int ref) {
  return dynamic_cast<BevelProfileData*>(mod->GetReference(ref));
}

TEST_F(RefAnimBevelProfileTest, ASwappedProfileIsFoundAtCollectAndPutIntoTheReloadedModifier) {
  BevelProfileModifier* loaded = Modifier(0);
  auto* record = Bind<RefAnimBevelProfile>(loaded);
  EXPECT_EQ(record->GetReference(1), loaded->GetReference(1));
  EXPECT_EQ(record->GetReference(3), loaded->GetReference(0));

  auto* local = new BevelProfileData;
  local->SetValues({0.0f, 0.5f, 1.0f});
  Undoable([&] { loaded->ReplaceReference(BevelProfileModifier::kProfileRef, local); });
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));

  BevelProfileModifier* fresh = Modifier(0);
  ObjectRoot root(fresh);
  Reload(record, root);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  EXPECT_TRUE(record->IsProfileOverridden());
  EXPECT_EQ(record->GetAnim(), fresh);
  EXPECT_EQ(fresh->GetReference(1), local);
  EXPECT_EQ(record->GetReference(3), fresh->GetReference(0)) << "the fresh block";
  EXPECT_EQ(record->GetReference(2), fresh->GetReference(3));

  // A second cycle finds nothing new.
  BevelProfileModifier* again = Modifier(0);
  ObjectRoot second(again);
  Reload(record, second);
  EXPECT_EQ(again->GetReference(1), local);
}

TEST_F(RefAnimBevelProfileTest, SectionEditsCountOnlyWithParameterSixOnAndPassingChangesAreAbsorbed) {
  for (const int editProfile : {0, 1}) {
    SCOPED_TRACE(editProfile ? "parameter 6 on" : "parameter 6 off");
    BevelProfileModifier* loaded = Modifier(editProfile);
    auto* record = Bind<RefAnimBevelProfile>(loaded);
    // Through the profile, the outline and the block: absorbed.
    Undoable([&] { Data(loaded, BevelProfileModifier::kProfileRef)->SetValues({3.0f}); });
    Undoable([&] { Data(loaded, BevelProfileModifier::kOutlineRef)->SetValues({4.0f}); });
    Undoable([&] { loaded->GetParamBlock(0)->SetValue(BevelProfileModifier::kAmount, 0, 2.0f); });
    EXPECT_EQ(record->GetFlags(), 0);

    Undoable([&] { Data(loaded, BevelProfileModifier::kSectionsRef)->SetValues({7.0f, 8.0f}); });
    EXPECT_EQ(record->IsSectionsOverridden() != 0, editProfile == 1);
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, editProfile == 1);

    BevelProfileModifier* fresh = Modifier(editProfile);
    ObjectRoot root(fresh);
    Reload(record, root);
    const std::vector<float> sections = editProfile ? std::vector<float>{7.0f, 8.0f} : std::vector<float>{0.0f, 1.0f};
    EXPECT_EQ(Data(fresh, BevelProfileModifier::kSectionsRef)->GetValues(), sections);
    EXPECT_EQ(Data(fresh, BevelProfileModifier::kProfileRef)->GetValues(), (std::vector<float>{0.0f, 1.0f}))
        << "no profile override";
  }
}

TEST_F(RefAnimBevelProfileTest, ALocDepRecordStaysUnmarkedAfterAReloadAndCollect) {
  BevelProfileModifier* loaded = Modifier(1);
  auto* record = Bind<RefAnimBevelProfile>(loaded);
  record->SetFlags(RefAnim::LocDep, 0);

  BevelProfileModifier* fresh = Modifier(1);
  ObjectRoot root(fresh);
  Reapply(record, root);
  EXPECT_EQ(record->GetReference(1), fresh->GetReference(1));
  EXPECT_EQ(record->GetReference(3), fresh->GetReference(0));
  Collect(record);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  EXPECT_FALSE(record->IsProfileOverridden());
  // The fresh block is read: a sections edit counts.
  Undoable([&] { Data(fresh, BevelProfileModifier::kSectionsRef)->SetValues({9.0f}); });
  EXPECT_TRUE(record->IsSectionsOverridden());
}

TEST_F(RefAnimBevelProfileTest, AReplacedRecordReappliesNothing) {
  BevelProfileModifier* loaded = Modifier(1);
  auto* record = Bind<RefAnimBevelProfile>(loaded);
  record->SetFlags(RefAnim::Replaced | RefAnim::Modified, 0);
  BevelProfileModifier* fresh = Modifier(1);
  ObjectRoot root(fresh);
  Reapply(record, root);
  EXPECT_EQ(record->GetAnim(), loaded);
}

TEST_F(RefAnimBevelProfileTest, ChunksLoadBackAndTheFirstChangeOfTheModifierAfterALoadCounts) {
  BevelProfileModifier* mod = Modifier(1);
  auto* record = Bind<RefAnimBevelProfile>(mod);
  // The profile swapped out still reaches the record, not the modifier: its
  // change leaves the record waiting for a relay that never comes.
  BevelProfileData* old = Data(mod, BevelProfileModifier::kProfileRef);
  Undoable([&] { mod->ReplaceReference(BevelProfileModifier::kProfileRef, new BevelProfileData); });
  Undoable([&] { old->SetValues({5.0f}); });
  Collect(record);
  ASSERT_TRUE(record->IsProfileOverridden());

  const std::vector<BYTE> bytes = SavedChunks(*record);
  auto* copy = Keep(new RefAnimBevelProfile);
  ASSERT_EQ(LoadChunks(*copy, bytes), IO_OK);
  EXPECT_TRUE(copy->IsProfileOverridden());
  EXPECT_FALSE(copy->IsSectionsOverridden());
  EXPECT_TRUE(copy->TestFlag(RefAnim::Modified));
  EXPECT_EQ(SavedChunks(*copy), bytes);
  copy->SetAnim(mod);

  // The modifier's own change: absorbed by the waiting record, counted by
  // the loaded one.
  mod->NotifyDependents(FOREVER, RefAnimBevelProfile::kDataPart, REFMSG_CHANGE);
  EXPECT_FALSE(record->IsSectionsOverridden());
  EXPECT_TRUE(copy->IsSectionsOverridden());
}

} // namespace

// The skin record learns a local edit only from what the user did while the
// skin was open in the modify panel: the bones and weights it saw at the
// first opening, compared at each Collect while it watches. A skin that was
// edited keeps its weights through a reload.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"

#include "handlers/objects/RefAnimSkin.h"
#include "objects/SkinModifier.h"
#include "win/CommandPanel.h"

namespace {

// Writes a crate skinned to two bones to a file, keeps a record of its node, edits the skin with
// the panel open or closed, and checks the record's flags after Collect or a reload. The tests
// share one path: write the file, keep or build a record, open the skin, edit it, then collect.
// The skin and its weights are read through a node each time, so after a reload the helpers show
// what the new node really carries.
SkinModifier* SkinOf(INode* node) {
  auto* stack = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
  return stack ? dynamic_cast<SkinModifier*>(stack->GetModifier(0)) : nullptr;
}

// The weights are asked for per node, so the same skin can be read through a freshly loaded node.
// Without such data the result is an empty list, and a comparison with real weights fails instead
// of crashing.
SkinPoints PointsOf(SkinModifier* skin, INode* node) {
  auto* data = dynamic_cast<SkinPointsData*>(skin->GetContextInterface(node));
  return data ? data->points : SkinPoints{};
}

// One inner list per point, each entry a bone index and a weight: point 0 is wholly on bone 0,
// point 1 is split evenly between bones 1 and 0.
const SkinPoints kFilePoints{{{0, 1.0f}}, {{1, 0.5f}, {0, 0.5f}}};

class SkinRecord : public ModifierRecordsFixture {
protected:
  void TearDown() override {
    // Some tests end with the skin still open, so the panel leaves it before the base fixture
    // tears down.
    GetCOREInterface()->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    ModifierRecordsFixture::TearDown();
  }

  // "Crate" skinned to "B1" and "B2", saved as source.kvs.
  INode* WriteSkinnedFile() {
    return WriteStackFile("source.kvs", [](INode* crate) {
      auto* skin = new SkinModifier;
      // The skin goes on the node before its weights are set, because SetPoints takes the node
      // they belong to. The bones come before the weights, which name them by index.
      Add(crate, skin);
      skin->SetBones({NewNode(L"B1"), NewNode(L"B2")});
      ASSERT_TRUE(skin->SetPoints(crate, kFilePoints));
    });
  }

  static void Open(INode* node, SkinModifier* skin) {
    // The node is selected first, as the skin becomes the current edit object of that selection. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    GetCOREInterface()->SelectNode(node);
    ASSERT_TRUE(GetCOREInterface()->SetCurEditObject(skin));
  }
  static void Close() { GetCOREInterface()->ClearNodeSelection(); }

  // Collect inside a hold of its own, as an unload runs it.
  static void CollectHeld(RefAnim* record, INode* root) {
    // The mark set by Collect lands in this hold, so a single Undo can take it back.
    theHold.Begin();
    record->Collect(root);
    theHold.Accept(L"Collect");
  }
};

TEST_F(SkinRecord, OnlyEditsMadeWhileOpenInThePanelMarkTheRecord) {
  struct Row {
    const char* name;
    bool open;
    std::function<void(SkinModifier*, INode*)> edit;
    bool marks;
  };
  // The points are captured by value, since the returned edit runs long after this call has ended.
  auto weights = [](SkinPoints points) {
    return [points](SkinModifier* skin, INode* crate) { ASSERT_TRUE(skin->SetPoints(crate, points)); };
  };
  // The "one weight" row changes 0.5 to 0.5000001, two float steps higher, so even a difference
  // that small must count as an edit.
  const Row rows[] = {
      {"never opened, bones moved and weights changed", false,
       [](SkinModifier* skin, INode* crate) {
         // The bone only sends the message of a move; the skin's own data stays as it was.
         skin->GetBone(0)->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
         // Two points become one here, a real change, yet it must not mark a record whose skin was
         // never opened.
         ASSERT_TRUE(skin->SetPoints(crate, {{{0, 0.25f}}}));
       },
       false},
      {"opened and closed unchanged, bones moved", true,
       [](SkinModifier* skin, INode*) { skin->GetBone(1)->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE); }, false},
      {"one weight", true, weights({{{0, 1.0f}}, {{1, 0.5f}, {0, 0.5000001f}}}), true},
      {"one assignment's bone", true, weights({{{1, 1.0f}}, {{1, 0.5f}, {0, 0.5f}}}), true},
      {"a point more", true, weights({{{0, 1.0f}}, {{1, 0.5f}, {0, 0.5f}}, {}}), true},
      {"a bone added", true,
       [](SkinModifier* skin, INode*) {
         // The new bone goes at the end, so bones 0 and 1 keep their indices.
         std::vector<INode*> bones = skin->GetBones();
         bones.push_back(NewNode(L"B3"));
         skin->SetBones(bones);
       },
       true},
      {"bones reordered", true,
       [](SkinModifier* skin, INode*) { skin->SetBones({skin->GetBone(1), skin->GetBone(0)}); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    INode* crate = WriteSkinnedFile();
    RefNode* owner = KeepRecord(crate);
    SkinModifier* skin = SkinOf(crate);
    auto* record = dynamic_cast<RefAnimSkin*>(RecordOf(owner, skin));
    ASSERT_NE(record, nullptr);
    if (row.open) {
      Open(crate, skin);
      EXPECT_TRUE(record->IsWatching());
      EXPECT_FALSE(record->IsSnapshotPending());
    }
    row.edit(skin, crate);
    Close();
    EXPECT_FALSE(record->IsEditing());
    EXPECT_FALSE(record->TestFlag(RefAnim::Modified)) << "change messages never mark it";

    // Up to here nothing may have marked the record; Collect is the step that compares and
    // decides.
    CollectHeld(record, crate);
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.marks);
    if (row.open && !row.marks) {
      EXPECT_FALSE(record->IsWatching()) << "an unchanged skin ends the watch";
    }
    if (row.marks) {
      ASSERT_TRUE(theHold.Undo());
      EXPECT_FALSE(record->TestFlag(RefAnim::Modified)) << "undo takes the mark back";
    }
  }
}

TEST_F(SkinRecord, TheSnapshotIsTheSkinAsFirstOpenedAndWatchingGoesOnWhileOpen) {
  INode* crate = WriteSkinnedFile();
  RefNode* owner = KeepRecord(crate);
  SkinModifier* skin = SkinOf(crate);
  auto* record = dynamic_cast<RefAnimSkin*>(RecordOf(owner, skin));
  ASSERT_NE(record, nullptr);

  Open(crate, skin);
  Close();
  CollectHeld(record, crate);
  // The first Collect found no difference and ended the watch. Opening the skin again has to
  // restart it.
  ASSERT_FALSE(record->IsWatching());
  // Changed while closed, then opened again: the snapshot is not retaken.
  ASSERT_TRUE(skin->SetPoints(crate, {{{0, 0.75f}}}));
  // If this opening took a new snapshot, the single 0.75 weight would be compared with itself and
  // the change would be missed.
  Open(crate, skin);
  CollectHeld(record, crate);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
}

TEST_F(SkinRecord, AnOwnerThatIsNoNodeRecordNeverWatches) {
  INode* crate = WriteSkinnedFile();
  SkinModifier* skin = SkinOf(crate);
  auto* record = new RefAnimSkin;
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, record);
  // The owner is a plain RefHolder, so opening the skin must not start a watch.
  record->SetOwner(holder);
  record->ReplaceReference(0, skin);
  Open(crate, skin);
  EXPECT_FALSE(record->IsWatching());
  // Removing all weights is a large edit, so flags that stay 0 show that nothing was compared.
  ASSERT_TRUE(skin->SetPoints(crate, {}));
  record->Collect(crate);
  EXPECT_EQ(record->GetFlags(), 0);
  holder->MaybeAutoDelete();
}

TEST_F(SkinRecord, ASkinTheNodeRecordHoldsAsLocalIsNeverWatched) {
  INode* crate = WriteSkinnedFile();
  RefNode* owner = KeepRecord(crate);
  auto* added = new SkinModifier;
  Add(crate, added);
  // Only the low byte of the state is tested. This is the precondition of the test: without it the
  // skin could be watched like one from the file.
  ASSERT_NE(owner->GetModifierState(added) & 0xFF, 0) << "the node record holds it as added here";
  auto* record = new RefAnimSkin;
  record->SetOwner(owner);
  record->ReplaceReference(0, added);
  Open(crate, added);
  EXPECT_FALSE(record->IsWatching());
  EXPECT_TRUE(record->IsSnapshotPending());
  // The owner was set by hand and never given this record in a reference slot, so the link is cut
  // before the record goes.
  record->SetOwner(nullptr);
  record->MaybeAutoDelete();
}

TEST_F(SkinRecord, AnEditedSkinKeepsItsWeightsThroughReloads) {
  INode* crate = WriteSkinnedFile();
  RefNode* owner = KeepRecord(crate);
  SkinModifier* local = SkinOf(crate);
  auto* record = dynamic_cast<RefAnimSkin*>(RecordOf(owner, local));
  ASSERT_NE(record, nullptr);
  const SkinPoints edited{{{0, 0.25f}, {1, 0.75f}}, {{1, 0.5f}, {0, 0.5f}}};
  Open(crate, local);
  ASSERT_TRUE(local->SetPoints(crate, edited));
  Close();

  // The test calls no Collect itself, so the mark must come from the reload. The second pass shows
  // that a reload leaves the record able to do the same again.
  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    INode* fresh = ReloadFrom(owner, PathOf("source.kvs"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
    EXPECT_EQ(SkinOf(fresh), local) << "the edited skin in place of the file's";
    // The weights were set for the old node and are read here through the new one, so they must
    // have moved with the skin.
    EXPECT_EQ(PointsOf(local, fresh), edited);
    EXPECT_EQ(record->GetReference(1), nullptr) << "no carrier left";
  }
}

} // namespace

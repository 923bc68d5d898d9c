// The node record itself: its bits and values across a save and reopen, undo
// and redo of learned bits, the "RefNode" mixin, name prefixes, Advanced
// Reset and the error path.
#include "RefNodeFixture.h"

#include "helper/KelvaronsHelper.h"
#include "mtl/StdMtl.h"
#include "objects/PointHelper.h"
#include "records/RefHolder.h"
#include "records/RefBaseHelperLink.h"
#include "scene/LayerManager.h"
#include "notify/Notify.h"
#include "notify/NotifyCodes.h"
#include "util/StepLabels.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A helper that answers a name prefix, as a reference with one does.
class PrefixHelper : public KelvaronsHelper {
public:
  explicit PrefixHelper(const MCHAR* prefix) : prefix_(prefix) {}
  MSTR GetNamePrefix() override { return prefix_; }
  BOOL IsNested() override { return FALSE; }
  BOOL GetPersistRef() override { return FALSE; }

private:
  MSTR prefix_;
};

class RefNodeRecordTest : public RefNodeFixture {};

// The four overrides are learned in two ways: colour and hiding through the setters alone, user
// properties and name by telling the record. Both kinds have to survive the file.
TEST_F(RefNodeRecordTest, SaveAndReopenKeepTheBitsAndTheValuesTheyReapply) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  crate->SetWireColor(0x00ABCDEF);
  crate->Hide(TRUE);
  crate->SetUserPropBuffer(MSTR(L"kind = prop"));
  Tell(crate, REFMSG_KV_NODE_USER_PROPS);
  crate->SetName(L"Renamed");
  record->SetOverriddenName(MSTR(L"Renamed"));
  const DWORD bits = OverrideWireColor | OverrideHidden | OverridePropsUser | OverrideName;
  ASSERT_EQ(record->GetOverrideFlags(), bits);

  const std::wstring file = (dir_ / "scene.kvs").wstring();
  GetCOREInterface()->SaveToFile(file.c_str());
  GetCOREInterface()->LoadFromFile(file.c_str());

  // The node was saved under its local name, so it is looked up as Renamed, while the record still
  // answers Crate as its own name below.
  RefNode* reopened = FindRefNode(Node(L"Renamed"));
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened, record);
  EXPECT_EQ(reopened->GetOverrideFlags(), bits);
  EXPECT_EQ(reopened->GetRecordName(), L"Crate");
  EXPECT_TRUE(reopened->IsLoaded());

  // The values come back with the bits: a reload re-applies them.
  INode* fresh = Reload(reopened);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetWireColor(), 0x00ABCDEFu);
  EXPECT_TRUE(fresh->IsHidden());
  MSTR text;
  fresh->GetUserPropBuffer(text);
  EXPECT_EQ(text, L"kind = prop");
  EXPECT_EQ(WStr(fresh->GetName()), L"Renamed");
}

TEST_F(RefNodeRecordTest, ChildrenAndExclusionCountsComeBackAsReferences) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  for (const MCHAR* name : {L"A", L"B", L"C"}) {
    INode* child = GetCOREInterface()->CreateObjectNode(new PointHelper);
    child->SetName(name);
    crate->AttachChild(child);
    // Only the parent is told, once for each child and after the attach. The children have no
    // records here, so the crate's record has to carry them as references.
    Tell(crate, REFMSG_KV_CHILD_LINKED, PartOf(child));
  }
  ASSERT_NE(record->TestOverrideFlag(OverrideChildren), 0);

  const std::wstring file = (dir_ / "children.kvs").wstring();
  GetCOREInterface()->SaveToFile(file.c_str());
  GetCOREInterface()->LoadFromFile(file.c_str());
  RefNode* reopened = FindRefNode(Node(L"Crate"));
  ASSERT_NE(reopened, nullptr);
  // The three child slots were filled by the reference system: a reload
  // puts the children under the fresh copy.
  INode* fresh = Reload(reopened);
  ASSERT_NE(fresh, nullptr);
  // The count together with the first and last names shows that no child was lost or doubled and
  // that the order A, B, C was kept.
  ASSERT_EQ(fresh->NumberOfChildren(), 3);
  EXPECT_EQ(WStr(fresh->GetChildNode(0)->GetName()), L"A");
  EXPECT_EQ(WStr(fresh->GetChildNode(2)->GetName()), L"C");
}

// The references are compared slot by slot before and after the deletion, so both a slot that
// still holds the node and a slot that was cleared by mistake show up with their index.
TEST_F(RefNodeRecordTest, ADeletedNodeLeavesEverySlotThatHeldItAndNoOther) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  std::vector<INode*> children;
  for (const MCHAR* name : {L"A", L"B", L"C"}) {
    INode* child = GetCOREInterface()->CreateObjectNode(new PointHelper);
    child->SetName(name);
    crate->AttachChild(child);
    Tell(crate, REFMSG_KV_CHILD_LINKED, PartOf(child));
    children.push_back(child);
  }
  // B held twice: as a child and in the slot of the object's local dependent.
  INode* b = children[1];
  // The second reference is set directly, bypassing the messages, so that one node sits in two
  // slots of different meaning. Clearing only the first slot found would leave the other one
  // pointing at a deleted node.
  ASSERT_EQ(record->ReplaceReference(record->GetObjLocDepRefIndex(), b), REF_SUCCEED);
  std::vector<RefTargetHandle> before;
  for (int i = 0; i < record->NumRefs(); ++i) before.push_back(record->GetReference(i));
  ASSERT_EQ(std::count(before.begin(), before.end(), b), 2);

  GetCOREInterface()->DeleteNode(b);
  // The emptied slots stay in place as null. If they were removed instead, the slots after them
  // would move and index arithmetic such as 1 + NumRefAnims() could reach the wrong one.
  ASSERT_EQ(record->NumRefs(), static_cast<int>(before.size()));
  // From here on the deleted node's pointer serves only as a value to compare with; it is never
  // followed.
  for (int i = 0; i < record->NumRefs(); ++i)
    EXPECT_EQ(record->GetReference(i), before[static_cast<std::size_t>(i)] == b ? nullptr : before[static_cast<std::size_t>(i)])
        << "slot " << i;
}

TEST_F(RefNodeRecordTest, UndoAndRedoTakeALearnedBitBackAndForth) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  auto* material = new StdMtl;
  // The record learns the bit while SetMtl runs, so the change of the node and the change of the
  // record fall into the same hold and one Undo takes back both.
  theHold.Begin();
  crate->SetMtl(material);
  theHold.Accept(L"Material");
  ASSERT_NE(record->TestOverrideFlag(OverrideMaterial), 0);
  // One slot comes first, then NumRefAnims() slots, then the material. With two such slots in
  // between, the material would be at index 3.
  EXPECT_EQ(record->GetReference(1 + record->NumRefAnims()), material) << "the material slot references it";

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(crate->GetMtl(), nullptr);
  EXPECT_EQ(record->TestOverrideFlag(OverrideMaterial), 0);
  // The slot has to be emptied along with the bit; otherwise the record would go on referencing a
  // material that the undo took off the node.
  EXPECT_EQ(record->GetReference(1 + record->NumRefAnims()), nullptr);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(crate->GetMtl(), material);
  EXPECT_NE(record->TestOverrideFlag(OverrideMaterial), 0);
  // The reload shows that Redo restored the value as well as the bit, since the fresh copy can get
  // the local material only from the record.
  INode* fresh = Reload(record);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetMtl(), material);
}

TEST_F(RefNodeRecordTest, TheMixinNamesTheRecordAndRenamesTheNodeWithThePrefix) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  auto* fpi = dynamic_cast<FPInterface*>(record->GetInterface(REFNODE_INTERFACE_ID));
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetDesc()->internal_name, L"RefNode");

  FPValue result;
  ASSERT_EQ(fpi->Invoke(RefNodeInterface::kGetName, result), FPS_OK);
  EXPECT_EQ(WStr(result.s), L"Crate");
  ASSERT_EQ(fpi->Invoke(RefNodeInterface::kNumRefAnims, result), FPS_OK);
  EXPECT_EQ(result.i, record->NumRefAnims());
  // An unknown function number is answered with a status code, not with an exception.
  EXPECT_EQ(fpi->Invoke(99, result), FPS_NO_SUCH_FUNCTION);

  PrefixHelper owner(L"Ref");
  record->SetOwner(&owner);
  // The parameter list is built with one empty value, which the next line fills with the string.
  // kSetName reads its name from that first place.
  FPParams name{FPValue()};
  name.params[0].LoadString(L"Barrel");
  ASSERT_EQ(fpi->Invoke(RefNodeInterface::kSetName, &name), FPS_OK);
  EXPECT_EQ(record->GetRecordName(), L"Barrel");
  // The node's name is the owner's prefix, an underscore and the record's name: Ref and Barrel
  // give Ref_Barrel. The record itself keeps the bare name.
  EXPECT_EQ(WStr(crate->GetName()), L"Ref_Barrel");
  EXPECT_EQ(record->GetOverrideFlags(), 0u) << "the plug-in's own rename is no local change";
  // The state has to be Idle again after the rename. The layer test below uses the Loading state
  // to keep a change from being learned, so a state left behind here could hide later local
  // changes.
  EXPECT_EQ(GetOperationState(), Idle);
  // The RefBase mixin part of the record answers the same functions.
  auto* base = dynamic_cast<FPInterface*>(record->GetInterface(REFBASE_INTERFACE_ID));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->Invoke(RefNodeInterface::kGetName, result), FPS_OK);
  EXPECT_EQ(WStr(result.s), L"Barrel");
  // The owner lives on this function's stack, so it is detached before it goes out of scope and
  // the record is not left with a dangling pointer.
  record->SetOwner(nullptr);
}

TEST_F(RefNodeRecordTest, OverriddenNamesKeepOrDropThePrefix) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  PrefixHelper owner(L"P");
  record->SetOwner(&owner);

  // The name begins with the owner's prefix, so P_Box is stored as Box. The exact comparison below
  // also shows that NameUnprefixed is not set in this case.
  record->SetOverriddenName(MSTR(L"P_Box"));
  EXPECT_EQ(record->GetOverrideFlags(), static_cast<DWORD>(OverrideName));
  record->ApplyNamePrefix(L"Q");
  EXPECT_EQ(WStr(crate->GetName()), L"Q_Box") << "the stored name is without the prefix";
  // An empty prefix leaves out the underscore too, so the result is Box and not _Box.
  record->ApplyNamePrefix(L"");
  EXPECT_EQ(WStr(crate->GetName()), L"Box");

  // Box01 does not begin with P_, so it is stored as it is and marked as unprefixed.
  record->SetOverriddenName(MSTR(L"Box01"));
  EXPECT_NE(record->TestOverrideFlag(NameUnprefixed), 0);
  record->ApplyNamePrefix(L"Q");
  // Setting the overridden name touches only the record, so the node is still called Box from the
  // step above. Finding neither Q_Box01 nor Box01 shows that ApplyNamePrefix did not rename the
  // node at all.
  EXPECT_EQ(WStr(crate->GetName()), L"Box") << "an unprefixed name is left alone";
  record->SetOwner(nullptr);
}

TEST_F(RefNodeRecordTest, AdvancedResetClearsTheChosenOverridesOfTheChosenCategories) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  crate->SetWireColor(0x00FF0000);
  crate->SetMtl(new StdMtl);
  crate->SetName(L"Local");
  record->SetOverriddenName(MSTR(L"Local"));
  const DWORD all = OverrideWireColor | OverrideMaterial | OverrideName;
  ASSERT_EQ(record->GetOverrideFlags(), all);

  // A box is geometry: the Lights category leaves it alone.
  record->Reset(0x20 | RefNode::kResetObjectProperties);
  EXPECT_EQ(record->GetOverrideFlags(), all);
  // This category does take in the crate, so the object properties are reset. Only the wire colour
  // goes, because material and name have parameter bits of their own.
  record->Reset(0x8 | RefNode::kResetObjectProperties);
  EXPECT_EQ(record->GetOverrideFlags(), static_cast<DWORD>(OverrideMaterial | OverrideName));
  // A selected node is reset by the parameter bits alone.
  record->Reset(RefNode::kResetSelectedNode | RefNode::kResetMaterial | RefNode::kResetName);
  EXPECT_EQ(record->GetOverrideFlags(), 0u);
  // The reset has to release the material's slot together with its bit, or the record would keep
  // the material referenced without using it.
  EXPECT_EQ(record->GetReference(1 + record->NumRefAnims()), nullptr);
}

TEST_F(RefNodeRecordTest, ARecordedLayerThatLeftTheSceneGivesWayToOneOfItsNameOrComesBack) {
  ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
  for (bool sameNameLayer : {true, false}) {
    SCOPED_TRACE(sameNameLayer ? "a layer of the same name" : "no layer of that name");
    // Each round starts from an empty scene, so the crate and the Local layer of the first round
    // cannot be mistaken for those of the second.
    GetCOREInterface()->ResetScene();
    INode* crate = WriteSource();
    RefNode* record = KeepRecord(crate);
    ILayer* recorded = manager->CreateLayer(L"Local");
    recorded->AddToLayer(crate);
    Tell(crate, REFMSG_KV_NODE_LAYER_CHANGED);
    ASSERT_NE(record->TestOverrideFlag(OverrideLayer), 0);

    // The node leaves the layer without the record learning it, and the
    // layer is deleted; the record still holds it.
    SetOperationState(Loading);
    manager->GetLayer(L"0")->AddToLayer(crate);
    SetOperationState(Idle);
    ASSERT_TRUE(manager->DeleteLayer(L"Local"));
    // The new layer is made only after the old one was deleted, when the name is free again. It is
    // a different object of the same name, so comparing pointers tells which of the two the node
    // ended on.
    ILayer* stand = sameNameLayer ? manager->CreateLayer(L"Local") : nullptr;

    INode* fresh = Reload(record);
    ASSERT_NE(fresh, nullptr);
    if (sameNameLayer) {
      EXPECT_EQ(fresh->GetLayer(), stand);
      EXPECT_EQ(manager->GetLayer(L"Local"), stand);
    } else {
      // The pointer must be the very layer that was deleted from the manager, not a new one made
      // under its name.
      EXPECT_EQ(fresh->GetLayer(), recorded) << "the recorded layer is back in the scene";
      EXPECT_EQ(manager->GetLayer(L"Local"), recorded);
    }
    // The layer slot follows the material and parent slots (no children).
    const int layerSlot = 1 + record->NumRefAnims() + 2;
    EXPECT_EQ(record->GetReference(layerSlot), sameNameLayer ? stand : recorded)
        << "the record references the node's layer from now on";
  }
}

TEST_F(RefNodeRecordTest, AClonePointsAtTheCloneOfItsParentRecordAndCarriesTheOverrides) {
  INode* crate = WriteSource();
  INode* shelf = GetCOREInterface()->CreateObjectNode(new BoxObject);
  shelf->SetName(L"Shelf");
  RefNode* crateRecord = KeepRecord(crate);
  RefNode* shelfRecord = KeepRecord(shelf);
  shelf->AttachChild(crate);
  Tell(crate, REFMSG_KV_NODE_LINKED);
  crate->SetWireColor(0x00010203);
  INode* knob = GetCOREInterface()->CreateObjectNode(new PointHelper);
  crate->AttachChild(knob);
  Tell(crate, REFMSG_KV_CHILD_LINKED, PartOf(knob));
  const int parentSlot = 1 + crateRecord->NumRefAnims() + 1;
  // The parent has a record of its own, so the slot holds that record and not the shelf node. This
  // lets the clone follow the parent's record to its copy.
  ASSERT_EQ(crateRecord->GetReference(parentSlot), shelfRecord);

  // The holder references both copies, so they have an owner while they are examined. The order of
  // its two slots is the order of cloning.
  auto* holder = new RefHolder(2);
  GetCOREInterface()->CreateObjectNode(holder);
  {
    // The child record is cloned before its parent record: its parent is
    // patched once the whole clone is done.
    DefaultRemapDir remap;
    holder->ReplaceReference(0, remap.CloneRef(crateRecord));
    holder->ReplaceReference(1, remap.CloneRef(shelfRecord));
  }
  // The copies are examined only after the remap directory has gone out of scope. The first
  // clone's parent could not be filled in earlier, because the second clone did not exist yet.
  auto* crateCopy = dynamic_cast<RefNode*>(holder->GetReference(0));
  auto* shelfCopy = dynamic_cast<RefNode*>(holder->GetReference(1));
  ASSERT_NE(crateCopy, nullptr);
  ASSERT_NE(shelfCopy, nullptr);
  // A copy that still pointed at shelfRecord would tie the cloned crate to the original shelf.
  EXPECT_EQ(crateCopy->GetReference(1 + crateCopy->NumRefAnims() + 1), shelfCopy);
  EXPECT_EQ(crateCopy->GetOverrideFlags(), crateRecord->GetOverrideFlags());
  EXPECT_EQ(crateCopy->GetRecordName(), L"Crate");
  EXPECT_EQ(crateCopy->GetNode(), nullptr) << "a record without local dependents leaves the node to its source";
  // The knob gave the source record a child slot beyond the fixed ones. The copy ends after four
  // slots behind the animated ones: with NumRefAnims() at 2 that makes 7 in all.
  EXPECT_EQ(crateCopy->NumRefs(), 1 + crateCopy->NumRefAnims() + 4) << "no children are copied";
}

TEST_F(RefNodeRecordTest, AChildReloadedBeforeItsParentRecordEndsUnderTheParentsFreshCopy) {
  INode* shelf = GetCOREInterface()->CreateObjectNode(new BoxObject);
  shelf->SetName(L"Shelf");
  INode* crate = WriteSource(); // the file holds both, unlinked
  RefNode* shelfRecord = KeepRecord(shelf);
  RefNode* crateRecord = KeepRecord(crate);
  shelf->AttachChild(crate);
  // The node-linked handler tells the child and its new parent.
  Tell(crate, REFMSG_KV_NODE_LINKED);
  Tell(shelf, REFMSG_KV_CHILD_LINKED, PartOf(crate));
  ASSERT_NE(crateRecord->TestOverrideFlag(OverrideParent), 0);
  ASSERT_NE(shelfRecord->TestOverrideFlag(OverrideChildren), 0);

  // The steps of a reload are written out here because the two updates have to run in a chosen
  // order, child before parent. Both records remember their state before the merge and before
  // either node is replaced.
  crateRecord->Remember();
  shelfRecord->Remember();
  // The state stays Loading until both updates are done, so that the links made on the way are not
  // learned as local changes.
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(source_.c_str());
  INode* freshCrate = nullptr;
  INode* freshShelf = nullptr;
  GetCOREInterface()->EnumerateNodes([&](INode* n) {
    // After the merge there are two nodes of each name. The fresh one is the one whose pointer
    // differs from the node already known.
    if (n != crate && WStr(n->GetName()) == L"Crate") freshCrate = n;
    if (n != shelf && WStr(n->GetName()) == L"Shelf") freshShelf = n;
    return true;
  });
  ASSERT_NE(freshCrate, nullptr);
  ASSERT_NE(freshShelf, nullptr);
  // The child first: its parent record still stands on the old shelf, which
  // that record's update replaces and deletes; the child waits where it was
  // merged, its local transform kept for the fresh parent.
  crateRecord->Update(freshCrate);
  EXPECT_EQ(freshCrate->GetParentNode(), GetCOREInterface()->GetRootNode());
  // The parent record's re-apply tells its children's records to follow.
  shelfRecord->Update(freshShelf);
  SetOperationState(Idle);
  // The crate's record is not updated a second time; the shelf's update alone has to bring the
  // waiting child under the fresh shelf.
  EXPECT_EQ(freshCrate->GetParentNode(), freshShelf);
  EXPECT_EQ(shelfRecord->GetOverrideFlags(), static_cast<DWORD>(OverrideChildren))
      << "a child with a record of its own is not the parent record's to keep";
}

TEST_F(RefNodeRecordTest, AFailureLeavesTheRecordUnloadedWithoutNodeAndNamesTheStep) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  try {
    // The inner exception stands for the cause of the failure. Its text is expected at the end of
    // the message, set off by an empty line.
    const MAXException inner(MSTR(L"inner failure"), 0);
    ThrowRefNodeError(record, crate, MSTR(L"Error Updating RefNode"), StepNodePreTransfer, &inner);
    // Reached only if the call returns, which would mean that the error was swallowed.
    FAIL() << "no exception";
  } catch (const MAXException& e) {
    const std::string text = WStr(e.ErrorMessage()).ToUTF8();
    EXPECT_THAT(text, StartsWith("Error Updating RefNode\nNode: Crate - "));
    // The message says TRUE although the record is unloaded afterwards, so the text has to be put
    // together before the record's state is cleared.
    EXPECT_THAT(text, HasSubstr("\nNode Loaded: TRUE"));
    EXPECT_THAT(text, HasSubstr("\nLastOperation: PreTransfer"));
    EXPECT_THAT(text, HasSubstr("\n\ninner failure"));
  }
  EXPECT_EQ(record->GetNode(), nullptr);
  EXPECT_FALSE(record->IsLoaded());
  // The crate still exists and serves as the key of the search. Only its link to the record is
  // gone.
  EXPECT_EQ(FindRefNode(crate), nullptr);
}

TEST_F(RefNodeRecordTest, SceneResetDropsTheNodeButOpeningAnotherKindOfFileDoesNot) {
  INode* crate = WriteSource();
  RefNode* record = KeepRecord(crate);
  int mergeType = 1;
  // This notification carries the kind of file by pointer. For the kind given here the record has
  // to keep its node, while the reset below, sent without data, makes it let go.
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &mergeType);
  EXPECT_EQ(record->GetNode(), crate);
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
  EXPECT_EQ(record->GetNode(), nullptr);
  EXPECT_EQ(FindRefNode(crate), nullptr);
}

TEST_F(RefNodeRecordTest, SceneResetReachesEveryLiveRecordAfterOthersDiedAndAfterAllWereGone) {
  std::vector<INode*> nodes;
  std::vector<RefHolder*> holders;
  std::vector<RefNode*> records;
  for (int i = 0; i < 6; ++i) {
    nodes.push_back(GetCOREInterface()->CreateObjectNode(new BoxObject));
    auto* holder = new RefHolder(1);
    // The records are made directly, each with a holder the test keeps, so that single records can
    // be released later.
    records.push_back(new RefNode(nodes.back(), nullptr));
    holder->ReplaceReference(0, records.back());
    GetCOREInterface()->CreateObjectNode(holder);
    holders.push_back(holder);
  }
  // Four of six die, in the middle of the order.
  for (int i = 1; i <= 4; ++i) {
    // The holder has the only reference made here, so removing it deletes the record. The handle
    // is read first because the record's pointer is no longer valid after that.
    const AnimHandle handle = Animatable::GetHandleByAnim(records[static_cast<std::size_t>(i)]);
    holders[static_cast<std::size_t>(i)]->DeleteReference(0);
    ASSERT_FALSE(Alive(handle));
  }
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
  // Records 1 to 4 are gone, so 0 and 5 are the survivors on either side of the gap. Both must be
  // told; a list that lost its place while records were removed would miss one of them.
  EXPECT_EQ(records[0]->GetNode(), nullptr);
  EXPECT_EQ(records[5]->GetNode(), nullptr);

  // Once every record is gone, a new one is still told.
  GetCOREInterface()->ResetScene();
  INode* crate = GetCOREInterface()->CreateObjectNode(new BoxObject);
  RefNode* record = KeepRecord(crate);
  // This round sends the notification for a new scene instead of the one for a reset, so the
  // record is shown to let go of its node on that one as well.
  BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
  EXPECT_EQ(record->GetNode(), nullptr);
}

} // namespace

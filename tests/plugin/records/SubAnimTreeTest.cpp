// The sub-animatable tree of a scene-object record: the records a walk makes
// for a real object, learning local changes (only while Idle, never from an
// undo or redo), turning structure changes into Replaced, Added and Removed
// records, the depth limit, and the rebuild deferred to the end of a load.
#include "RefBaseFixture.h"

#include "host/support/TestAnimatables.h"
#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "anim/PRSControl.h"
#include "notify/Notify.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/CustAttrib.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "params/IParamBlock2.h"
#include "records/RefSubAnim.h"
#include "undo/RestoreObj.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr int kCustAttribKind = 0x30007;

// A custom attribute; one that may not be copied is the kind that gets
// records of its own.
class TestAttrib : public CustAttrib {
public:
  explicit TestAttrib(const MCHAR* name, BOOL canCopy = FALSE) : name_(name), canCopy_(canCopy) {}
  Class_ID ClassID() override { return Class_ID(0x48537402, 1); }
  BOOL CanCopyAnim() override { return canCopy_; }
  const MCHAR* GetName(bool) override { return name_.data(); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

private:
  MSTR name_;
  BOOL canCopy_;
};

// An undo step that, when undone or redone, runs what the host would run
// while it restores: here, a structure change told to the dependents.
class RunOnRestore : public RestoreObj {
public:
  explicit RunOnRestore(std::function<void()> run) : run_(std::move(run)) {}
  void Restore(int) override { run_(); }
  void Redo() override { run_(); }

private:
  std::function<void()> run_;
};

// One line per record: kind, state, names and numbers.
std::string Describe(RefAnim* r) {
  if (!r) return "null";
  std::string text;
  char head[32];
  std::snprintf(head, sizeof head, "%X/%d ", r->KindCode(), r->GetFlags());
  text = head;
  for (const WStr& n : r->GetPath()) text += n.ToUTF8() + ",";
  text += " ";
  for (int n : r->GetPathByNumber()) text += std::to_string(n) + ",";
  return text;
}

std::vector<std::string> Records(RefBase* record) {
  std::vector<std::string> lines;
  for (RefAnim* r : record->GetRefAnims())
    if (r) lines.push_back(Describe(r));
  return lines;
}

RefAnim* RecordAt(RefBase* record, const PathNumbers& numbers) {
  for (RefAnim* r : record->GetRefAnims())
    if (r && r->GetPathByNumber() == numbers) return r;
  return nullptr;
}

int TreeDepth(RefSubAnim* node, int child) {
  int depth = 0;
  while (node && node->NumChildren() > child && node->GetChild(child)) {
    node = node->GetChild(child);
    ++depth;
  }
  return depth;
}

class SubAnimTreeTest : public RefBaseFixture {
protected:
  // A box with a bend modifier in a node named "Crate".
  INode* Crate() {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(L"Crate");
    bend_ = new BendModifier;
    EXPECT_TRUE(GetCOREInterface()->AddModifier(*node, *bend_));
    return node;
  }
  // Runs node's position through a list controller whose first entry,
  // "Original", is the position controller the node had; answers the list.
  ListControlBase* PositionThroughList(INode* node) {
    auto* prs = new PRSControl;
    EXPECT_TRUE(node->SetTMController(prs));
    ListControlBase* list = NewPositionList();
    EXPECT_EQ(list->AppendItem(prs->GetPositionController(), L"Original"), 0);
    EXPECT_TRUE(prs->SetPositionController(list));
    return list;
  }
  RefBase* RecordFor(ReferenceTarget* target) {
    auto* record = KeepRecord(new RefBase);
    record->ReplaceReference(0, target);
    record->RebuildTreeAndRefAnims();
    return record;
  }
  static void StructureChanged(ReferenceTarget* anim) {
    anim->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  }

  BendModifier* bend_ = nullptr;
};

TEST_F(SubAnimTreeTest, WalkMakesRecordsForAModifierAListControllerAndACustomAttribute) {
  INode* node = Crate();
  ListControlBase* list = PositionThroughList(node);
  // The bend carries a custom attribute.
  bend_->AllocCustAttribContainer();
  auto* extra = new ExtraDataAttrib;
  bend_->GetCustAttribContainer()->AppendCustAttrib(extra);

  RefBase* record = RecordFor(node);
  const std::vector<std::string> lines = Records(record);
  // The modifier and its parameters; the custom attribute gets no record of
  // its own (it may be copied) but its parameter block does.
  EXPECT_THAT(lines, Contains("30015/0 Mods,Bend, 2,1,"));
  EXPECT_THAT(lines, Contains("230004/0 Mods,Bend,BendParameters, 2,1,2,"));
  EXPECT_THAT(lines, Contains("230029/0 Mods,Bend,CAC,Extra Data,Parameters, 2,1,0,1,1,"));
  // The transform: the list controller, its entry and its weights.
  EXPECT_THAT(lines, Contains("30027/0 TM, 3,"));
  EXPECT_THAT(lines, Contains("30008/0 TM,Position, 3,1,"));
  EXPECT_THAT(lines, Contains("10001/0 TM,Position,Original, 3,1,1,"));
  EXPECT_THAT(lines, Contains("23002A/0 TM,Position,Weights, 3,1,3,"));
  EXPECT_THAT(lines, Contains("30009/0 BO, 4,"));
  // The list controller's tree node keeps its entries' names.
  RefSubAnim* tm = record->GetSubAnimTree()->GetChild(3);
  ASSERT_NE(tm, nullptr);
  RefSubAnim* listNode = tm->GetChild(1);
  ASSERT_NE(listNode, nullptr);
  EXPECT_EQ(listNode->GetAnim(), list);
  ASSERT_GE(record->NumSubAnimTreeNames(*listNode), 2);
  EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 1), L"Original");
  RefAnim* bendRecord = RecordAt(record, Numbers({2, 1}));
  ASSERT_NE(bendRecord, nullptr);
  EXPECT_EQ(bendRecord->GetAnim(), bend_);

  // A second walk finds the records it made and makes no others.
  record->RebuildTreeAndRefAnims();
  EXPECT_EQ(Records(record), lines);
}

TEST_F(SubAnimTreeTest, ARecordKeptWholeIsWalkedOnlyForItsCustomAttributes) {
  // A record that keeps its animatable whole gets nothing below it but the
  // records of its custom attributes; without them its tree node keeps no
  // children, with them it keeps the container's.
  INode* node = Crate();
  ListControlBase* list = PositionThroughList(node);
  Control* original = list->GetSubCtrl(0);
  ASSERT_NE(original, nullptr);
  RefBase* record = RecordFor(node);
  ASSERT_THAT(Records(record), Contains("10001/0 TM,Position,Original, 3,1,1,"));
  RefSubAnim* leaf = record->GetSubAnimTree()->GetChild(3)->GetChild(1)->GetChild(1);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetAnim(), original);
  EXPECT_EQ(leaf->NumChildren(), 0);

  original->AllocCustAttribContainer();
  original->GetCustAttribContainer()->AppendCustAttrib(new TestAttrib(L"Rig Data"));
  record->RebuildTreeAndRefAnims();
  EXPECT_THAT(Records(record), Contains("30007/0 TM,Position,Original,CAC,Rig Data, 3,1,1,0,1,"));
  leaf = record->GetSubAnimTree()->GetChild(3)->GetChild(1)->GetChild(1);
  ASSERT_NE(leaf, nullptr);
  ASSERT_EQ(leaf->NumChildren(), 1);
  ASSERT_NE(leaf->GetChild(0), nullptr);
  EXPECT_EQ(leaf->GetChild(0)->GetAnim(), original->GetCustAttribContainer());
}

// The walks write each child's name into a block they keep per depth: a
// shorter name that follows a longer one at the same depth, and the name of
// the empty child between a list's entries and its weights, must keep
// nothing of the names before them, in the records' paths nor in the names
// the tree keeps.
TEST_F(SubAnimTreeTest, NamesThatFollowLongerOnesAtTheSameDepthAreTheirOwn) {
  INode* node = Crate();
  ListControlBase* list = PositionThroughList(node);
  const WStr longName(L"A much longer entry name than any other");
  EXPECT_EQ(list->AppendItem(NewLinearPosition(), longName), 1);
  EXPECT_EQ(list->AppendItem(NewLinearPosition(), L"Tip"), 2);

  RefBase* record = RecordFor(node);
  const std::vector<std::string> lines = Records(record);
  EXPECT_THAT(lines, Contains("10001/0 TM,Position,Original, 3,1,1,"));
  EXPECT_THAT(lines, Contains("10001/0 TM,Position," + longName.ToUTF8() + ", 3,1,2,"));
  EXPECT_THAT(lines, Contains("10001/0 TM,Position,Tip, 3,1,3,"));
  EXPECT_THAT(lines, Contains("23002A/0 TM,Position,Weights, 3,1,5,"));

  // The tree-only walk, run after a structure change, keeps the same names.
  for (int pass = 0; pass < 2; ++pass) {
    RefSubAnim* listNode = record->GetSubAnimTree()->GetChild(3)->GetChild(1);
    ASSERT_NE(listNode, nullptr);
    ASSERT_EQ(record->NumSubAnimTreeNames(*listNode), 6);
    EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 1), L"Original");
    EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 2), longName);
    EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 3), L"Tip");
    EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 4), list->SubAnimName(3, true));
    EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 5), L"Weights");
    StructureChanged(list);
  }
  EXPECT_EQ(Records(record), lines);
}

TEST_F(SubAnimTreeTest, ARebuiltTreeShowsNothingOfTheTreeItReplaced) {
  // A record's tree is rebuilt into the room of the one it replaces: a
  // smaller object must not inherit the larger one's nodes or names, and the
  // larger one walked again must get them all back.
  INode* node = Crate();
  ListControlBase* list = PositionThroughList(node);
  RefBase* record = RecordFor(node);
  const int nodeChildren = record->GetSubAnimTree()->NumChildren();

  auto* small = new TestAnim;
  auto* leaf = new TestControl;
  small->SetRef(0, leaf).AddSubRef(L"Leaf", 0);
  record->ReplaceReference(0, small);
  RefSubAnim* tree = record->GetSubAnimTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetAnim(), small);
  ASSERT_EQ(tree->NumChildren(), 2);
  EXPECT_EQ(tree->GetChild(0), nullptr) << "no custom attributes";
  RefSubAnim* leafNode = tree->GetChild(1);
  ASSERT_NE(leafNode, nullptr);
  EXPECT_EQ(leafNode->GetAnim(), leaf);
  EXPECT_EQ(record->NumSubAnimTreeNames(*leafNode), 0);
  for (int i = 0; i < leafNode->NumChildren(); ++i) EXPECT_EQ(leafNode->GetChild(i), nullptr);
  EXPECT_THROW(tree->GetChild(2), MaxSDK::OutOfRangeException);

  record->ReplaceReference(0, node);
  tree = record->GetSubAnimTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetAnim(), node);
  EXPECT_EQ(tree->NumChildren(), nodeChildren);
  RefSubAnim* listNode = tree->GetChild(3) ? tree->GetChild(3)->GetChild(1) : nullptr;
  ASSERT_NE(listNode, nullptr);
  EXPECT_EQ(listNode->GetAnim(), list);
  ASSERT_GE(record->NumSubAnimTreeNames(*listNode), 2);
  EXPECT_EQ(record->GetSubAnimTreeName(*listNode, 1), L"Original");
}

// An animatable that runs a step the first time a walk asks it for a
// sub-animatable.
class HookedAnim : public TestAnim {
public:
  std::function<void()> hook;
  Animatable* SubAnim(int i) override {
    if (auto run = std::exchange(hook, nullptr)) run();
    return TestAnim::SubAnim(i);
  }
};

// The tree of record from node down as text: each node's animatable (by its
// handle), its names and its children, empty ones as "-".
std::string TreeText(RefBase* record, RefSubAnim* node) {
  if (!node) return "-";
  std::string text = std::to_string(Animatable::GetHandleByAnim(node->GetAnim())) + "(";
  for (int i = 0; i < record->NumSubAnimTreeNames(*node); ++i)
    text += record->GetSubAnimTreeName(*node, i).ToUTF8() + ";";
  for (int i = 0; i < node->NumChildren(); ++i) text += TreeText(record, node->GetChild(i)) + " ";
  return text + ")";
}
std::string TreeText(RefBase* record) { return TreeText(record, record->GetSubAnimTree()); }

TEST_F(SubAnimTreeTest, AWalkInsideAnotherOrAfterOneThatFailedBuildsFromItsOwnStart) {
  // Walks build in the path and table blocks that earlier walks left: a
  // walk that starts inside another, and one that follows a walk that
  // failed half way down, must each see nothing of the other's steps.
  auto* outer = new TestAnim;
  auto* mid = new HookedAnim;
  mid->SetRef(0, new TestControl).SetRef(1, new TestControl).AddSubRef(L"Leaf", 0).AddSubRef(L"Other leaf", 1);
  outer->SetRef(0, mid).SetRef(1, new TestControl).AddSubRef(L"Middle", 0).AddSubRef(L"Tail", 1);
  INode* inner = Crate();
  PositionThroughList(inner);
  RefBase* alone = RecordFor(outer);
  const std::vector<std::string> outerRecords = Records(alone);
  const std::string outerTree = TreeText(alone);
  alone = RecordFor(inner);
  const std::vector<std::string> innerRecords = Records(alone);
  const std::string innerTree = TreeText(alone);
  ASSERT_THAT(outerRecords, Contains("10001/0 Middle,Other leaf, 1,2,"));

  // The hooks are set once the record holds its target, so that they run
  // in the walk that makes records.
  RefBase* around = KeepRecord(new RefBase);
  around->ReplaceReference(0, outer);
  RefBase* nested = nullptr;
  mid->hook = [&] { nested = RecordFor(inner); };
  around->RebuildTreeAndRefAnims();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(Records(around), outerRecords);
  EXPECT_EQ(TreeText(around), outerTree);
  EXPECT_EQ(Records(nested), innerRecords);
  EXPECT_EQ(TreeText(nested), innerTree);

  RefBase* failing = KeepRecord(new RefBase);
  failing->ReplaceReference(0, outer);
  mid->hook = [] { throw MAXException(L"no sub-animatables today"); };
  EXPECT_THROW(failing->RebuildTreeAndRefAnims(), MAXException);
  RefBase* after = RecordFor(inner);
  EXPECT_EQ(Records(after), innerRecords);
  EXPECT_EQ(TreeText(after), innerTree);

  // The records a walk made before it failed are held by their owner all
  // the same.
  auto* first = new TestAnim;
  auto* late = new HookedAnim;
  late->SetRef(0, new TestControl).AddSubRef(L"Leaf", 0);
  first->SetRef(0, new TestControl).SetRef(1, late).AddSubRef(L"Head", 0).AddSubRef(L"Late", 1);
  RefBase* partial = KeepRecord(new RefBase);
  partial->ReplaceReference(0, first);
  late->hook = [] { throw MAXException(L"no sub-animatables today"); };
  EXPECT_THROW(partial->RebuildTreeAndRefAnims(), MAXException);
  EXPECT_THAT(Records(partial), ElementsAre("10001/0 Head, 1,"));
}

TEST_F(SubAnimTreeTest, ChangesAreLearnedOnlyWhileIdleAndNeverByUndoOrRedo) {
  INode* node = Crate();
  RefBase* record = RecordFor(node);
  RefAnim* bendRecord = RecordAt(record, Numbers({2, 1}));
  ASSERT_NE(bendRecord, nullptr);
  IParamBlock2* block = bend_->GetParamBlock(0);

  for (OperationState state : {Loading, Unloading, RefreshingRecord, PreProcess}) {
    SetOperationState(state);
    block->SetValue(BendModifier::kAngle, 0, 15.0f);
    EXPECT_FALSE(record->IsOverridden()) << "state " << state;
  }
  SetOperationState(Idle);

  // The edit passes through the bend: its block's record learns it, the
  // bend's record (which hears the block first) does not.
  RefAnim* blockRecord = RecordAt(record, Numbers({2, 1, 2}));
  ASSERT_NE(blockRecord, nullptr);
  theHold.Begin();
  block->SetValue(BendModifier::kAngle, 0, 30.0f);
  theHold.Accept(L"bend");
  EXPECT_NE(blockRecord->GetFlags(), 0);
  EXPECT_FALSE(bendRecord->TestFlag(RefAnim::Modified));
  theHold.Undo();
  EXPECT_FALSE(record->IsOverridden()) << "undo takes the bits back and learns nothing";
  theHold.Redo();
  EXPECT_NE(blockRecord->GetFlags(), 0);
}

TEST_F(SubAnimTreeTest, AReplacedControllerBecomesAReplacedRecordButNotWhenUndoReplacesIt) {
  INode* node = Crate();
  RefBase* record = RecordFor(node);
  auto replacedAtTM = [&] {
    RefAnim* r = RecordAt(record, Numbers({3}));
    return r && r->TestFlag(RefAnim::Replaced) ? r : nullptr;
  };

  // Only the structure follows an undo or redo: the tree is rebuilt and
  // compared at the next collect, so nothing is learned.
  auto* fromUndo = new TestControl;
  fromUndo->SetSuperClass(CTRL_MATRIX3_CLASS_ID);
  theHold.Begin();
  theHold.Put(new RunOnRestore([&] {
    node->SetTMController(fromUndo);
    StructureChanged(node);
  }));
  theHold.Accept(L"restore");
  theHold.Undo();
  EXPECT_EQ(node->GetTMController(), fromUndo);
  EXPECT_EQ(replacedAtTM(), nullptr);
  record->Collect();
  EXPECT_EQ(replacedAtTM(), nullptr);

  // The user assigns another controller.
  auto* local = new TestControl;
  local->SetSuperClass(CTRL_MATRIX3_CLASS_ID);
  node->SetTMController(local);
  RefAnim* replaced = replacedAtTM();
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->GetAnim(), local);
  EXPECT_EQ(replaced->GetFlags(), RefAnim::Replaced);
  EXPECT_EQ(replaced->GetPath(), Names({L"TM"}));
  EXPECT_EQ(GetOperationState(), Idle);
}

TEST_F(SubAnimTreeTest, HostEventsCompareAtOnceOrAtTheNextCollectByTheirPartId) {
  auto* root = new TestAnim;
  root->SetRef(0, new TestControl).AddSubRef(L"Leaf", 0);
  RefBase* record = RecordFor(root);
  auto replaced = [&] {
    RefAnim* r = RecordAt(record, Numbers({1}));
    return r && r->TestFlag(RefAnim::Replaced) ? r : nullptr;
  };

  auto* local = new TestControl;
  root->SetRef(0, local);
  root->NotifyDependents(FOREVER, 0x20000000, REFMSG_KV_HOST_EVENT);
  EXPECT_EQ(replaced(), nullptr) << "this part id asks for nothing";
  root->NotifyDependents(FOREVER, 214, REFMSG_KV_HOST_EVENT);
  EXPECT_EQ(replaced(), nullptr) << "214 only marks the record";
  record->Collect();
  ASSERT_NE(replaced(), nullptr) << "the collect compares";
  EXPECT_EQ(replaced()->GetAnim(), local);

  auto* again = new TestControl;
  root->SetRef(0, again);
  root->NotifyDependents(FOREVER, 213, REFMSG_KV_HOST_EVENT);
  ASSERT_NE(replaced(), nullptr);
  EXPECT_EQ(replaced()->GetAnim(), again) << "213 compares at once";
}

TEST_F(SubAnimTreeTest, CustomAttributesAddedInFrontAndRemovedRenumberTheRecordsBehind) {
  auto* box = new BoxObject;
  INode* node = GetCOREInterface()->CreateObjectNode(box);
  box->AllocCustAttribContainer();
  ICustAttribContainer* cac = box->GetCustAttribContainer();
  auto* older = new TestAttrib(L"Older");
  cac->AppendCustAttrib(older);
  RefBase* record = RecordFor(node);
  ASSERT_NE(RecordAt(record, Numbers({4, 0, 1})), nullptr);
  EXPECT_EQ(RecordAt(record, Numbers({4, 0, 1}))->GetAnim(), older);

  // Added in front: the new one is child 1, the old one's records move to 2.
  auto* newer = new TestAttrib(L"Newer");
  cac->InsertCustAttrib(0, newer);
  RefAnim* added = RecordAt(record, Numbers({4, 0, 1}));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetAnim(), newer);
  EXPECT_EQ(added->KindCode(), kCustAttribKind);
  EXPECT_EQ(added->GetFlags(), RefAnim::Added);
  EXPECT_EQ(added->GetPath(), Names({L"BO", L"CAC", L"Newer"}));
  ASSERT_NE(RecordAt(record, Numbers({4, 0, 2})), nullptr);
  EXPECT_EQ(RecordAt(record, Numbers({4, 0, 2}))->GetAnim(), older);

  // The first one removed: its record goes, a Removed record keeps its name,
  // and the other one's records move down.
  cac->RemoveCustAttrib(0);
  std::vector<RefAnim*> atOne;
  for (RefAnim* r : record->GetRefAnims())
    if (r && r->GetPathByNumber() == Numbers({4, 0, 1})) atOne.push_back(r);
  ASSERT_EQ(atOne.size(), 2u);
  RefAnim* removed = atOne[0]->TestFlag(RefAnim::Removed) ? atOne[0] : atOne[1];
  RefAnim* moved = removed == atOne[0] ? atOne[1] : atOne[0];
  EXPECT_EQ(removed->GetFlags(), RefAnim::Removed);
  EXPECT_EQ(removed->GetAnim(), nullptr);
  EXPECT_EQ(removed->GetPath(), Names({L"BO", L"CAC", L"Newer"}));
  EXPECT_EQ(moved->GetAnim(), older);
  EXPECT_EQ(RecordAt(record, Numbers({4, 0, 2})), nullptr);
}

TEST_F(SubAnimTreeTest, AContainerThatComesUpGivesOneAddedRecordForATrackedFirstAttribute) {
  struct Case {
    const MCHAR* name;
    bool locked;
    bool recorded;
  };
  for (const Case& c : {Case{L"Rig Data", true, true}, Case{L"KstudioMatData", true, false},
                        Case{L"Copyable", false, false}}) {
    SCOPED_TRACE(WStr(c.name).ToUTF8());
    auto* box = new BoxObject;
    INode* node = GetCOREInterface()->CreateObjectNode(box);
    RefBase* record = RecordFor(node);
    ASSERT_EQ(RecordAt(record, Numbers({4, 0, 1})), nullptr);

    box->AllocCustAttribContainer();
    auto* attribute = new TestAttrib(c.name, c.locked ? FALSE : TRUE);
    box->GetCustAttribContainer()->AppendCustAttrib(attribute);
    RefAnim* added = RecordAt(record, Numbers({4, 0, 1}));
    if (!c.recorded) {
      EXPECT_TRUE(added == nullptr || added->GetFlags() != RefAnim::Added) << Describe(added);
      continue;
    }
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFlags(), RefAnim::Added);
    EXPECT_EQ(added->GetAnim(), attribute);
    EXPECT_EQ(added->GetPath(), Names({L"BO", L"CAC", c.name}));
  }
}

// A chain of test animatables, each with the next level and a leaf
// controller below it; every leaf gets a record while the walk reaches it.
class Chain {
public:
  explicit Chain(int levels) {
    root = new TestAnim;
    TestAnim* level = root;
    for (int i = 0; i < levels; ++i) {
      auto* next = new TestAnim;
      auto* leaf = new TestControl;
      level->SetRef(0, next).SetRef(1, leaf).AddSubRef(L"Next", 0).AddSubRef(L"Leaf", 1);
      level = next;
    }
  }
  TestAnim* root;
};

TEST_F(SubAnimTreeTest, WalksStopBelowNinetyNineLevels) {
  Chain chain(120);
  RefBase* record = RecordFor(chain.root);
  int deepest = 0;
  int records = 0;
  for (RefAnim* r : record->GetRefAnims()) {
    if (!r) continue;
    ++records;
    deepest = std::max(deepest, r->GetPath().Count());
  }
  EXPECT_EQ(deepest, 99);
  EXPECT_EQ(records, 99);
  // Path child 1 is "Next": the tree holds the levels whose names fit.
  EXPECT_EQ(TreeDepth(record->GetSubAnimTree(), 1), 99);
  record->RebuildSubAnimTree();
  EXPECT_EQ(TreeDepth(record->GetSubAnimTree(), 1), 99) << "the tree-only walk stops at the same depth";
}

TEST_F(SubAnimTreeTest, AnAnimatableWithDynamicChildrenRemakesItsChildrensRecordsWhenItGrows) {
  // A float controller class whose children come and go while the
  // reference lives; its children are leaf controllers.
  auto* root = new TestAnim;
  auto* dynamic = new TestControl;
  dynamic->SetClass(Class_ID(0x507514E5, 0x30B07FAD));
  auto* first = new TestControl;
  auto* second = new TestControl;
  dynamic->SetRef(0, first).SetRef(1, second).AddSubRef(L"First", 0).AddSubRef(L"Second", 1);
  root->SetRef(0, dynamic).AddSubRef(L"Dynamic", 0);
  RefBase* record = RecordFor(root);
  RefAnim* firstRecord = RecordAt(record, Numbers({1, 1}));
  ASSERT_NE(firstRecord, nullptr);
  EXPECT_EQ(firstRecord->GetFlags(), 0);

  auto* third = new TestControl;
  dynamic->SetRef(2, third).AddSubRef(L"Third", 2);
  StructureChanged(dynamic);
  std::vector<std::string> lines = Records(record);
  EXPECT_THAT(lines, ElementsAre("10001/1 Dynamic,First, 1,1,", "10001/1 Dynamic,Second, 1,2,",
                                 "10001/1 Dynamic,Third, 1,3,"));
  EXPECT_EQ(RecordAt(record, Numbers({1, 3}))->GetAnim(), third);
}

TEST_F(SubAnimTreeTest, StructureChangesWhileLoadingRebuildTheTreeOnceWhenTheBatchEnds) {
  auto* root = new TestAnim;
  RefBase* record = RecordFor(root);
  RefSubAnim* before = record->GetSubAnimTree();
  ASSERT_NE(before, nullptr);
  const int children = before->NumChildren();

  SetOperationState(Loading);
  auto* leaf = new TestControl;
  root->SetRef(0, leaf).AddSubRef(L"Leaf", 0);
  for (int i = 0; i < 3; ++i) StructureChanged(root);
  EXPECT_EQ(record->GetSubAnimTree()->NumChildren(), children) << "nothing is compared or rebuilt while loading";
  SetOperationState(Idle);

  BroadcastNotification(NOTIFY_KV_DEFERRED_REBUILD);
  EXPECT_EQ(record->GetSubAnimTree()->NumChildren(), children + 1);
  EXPECT_THAT(Records(record), IsEmpty()) << "a rebuild makes no records";

  // The registration is gone: the next batch end leaves the tree alone.
  RefSubAnim* rebuilt = record->GetSubAnimTree();
  BroadcastNotification(NOTIFY_KV_DEFERRED_REBUILD);
  EXPECT_EQ(record->GetSubAnimTree(), rebuilt);

  // A record deleted with a rebuild pending is never called.
  SetOperationState(Loading);
  StructureChanged(root);
  SetOperationState(Idle);
  GetCOREInterface()->DeleteNode(Node(L"RecordHolder"));
  BroadcastNotification(NOTIFY_KV_DEFERRED_REBUILD);
}

} // namespace

// A target whose sub-animatables cannot be walked.
class UnwalkableAnim : public TestAnim {
public:
  int NumSubs() override { throw MAXException(L"cannot count", 0); }
};

TEST_F(SubAnimTreeTest, AFailedWalkOfANewTargetStillLetsTheReferenceBeStored) {
  auto* target = new UnwalkableAnim;
  RefBase* record = KeepRecord(new RefBase);
  ASSERT_EQ(record->ReplaceReference(0, target), REF_SUCCEED);
  EXPECT_EQ(record->GetReference(0), target);
  EXPECT_TRUE(target->HasDependents());
  EXPECT_EQ(record->GetSubAnimTree(), nullptr);
  EXPECT_THAT(the_listener->Text(), ::testing::HasSubstr(L"\nError Handling Change In"));
  EXPECT_THAT(the_listener->Text(), ::testing::HasSubstr(L"cannot count"));
}

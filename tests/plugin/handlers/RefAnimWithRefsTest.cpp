// The records that mirror an object's targets: one table of message orders
// (a mirrored target's change relayed by the object, the object's own change,
// monitoring switched off and on) across the kinds that share the watch;
// then what each kind adds: the rail-clone object's reset after a save, and
// the kept ModContext chunk of a modifier with references.
#include "plugin/noderef/RefNodeFixture.h"
#include "plugin/support/RecordChunks.h"
#include "host/support/TestAnimatables.h"

#include "handlers/objects/RefAnimForest.h"
#include "handlers/objects/RefAnimRailClone.h"
#include "handlers/objects/RefAnimWithRefs.h"
#include "handlers/objects/RefAnimWithRefsMod.h"
#include "objects/BendModifier.h"
#include "objects/ModContext.h"
#include "plugins/RailCloneObject.h"
#include "records/RecordFactory.h"
#include "records/RefHolder.h"
#include "win/WinUser.h"

#include <vector>

namespace {

enum class Order {
  MirroredThenOwn,    // a shared target changes; the object relays it
  OwnAlone,           // the object changes by itself
  MirroredThenTwoOwn, // one relay, then an own change
  PrivateThenOwn,     // a target only the object uses changes; the object relays it
  MonitoringOff,      // 0x283 part 0, own change, 0x283 part 1, own change
};

struct MirrorCase {
  const char* name;
  int kind;
  PartID part;
  bool styleEditorActive;
  Order order;
  bool marked;
};

std::ostream& operator<<(std::ostream& out, const MirrorCase& c) { return out << c.name; }

constexpr PartID kAll = PART_ALL;
constexpr PartID kGeometry = 2;
constexpr PartID kTopology = 1;

const MirrorCase kMirrorCases[] = {
    {"WithRefsRelayedChange", 0x30009, kAll, false, Order::MirroredThenOwn, false},
    {"WithRefsOwnChange", 0x30009, kAll, false, Order::OwnAlone, true},
    {"WithRefsSecondOwnChange", 0x30009, kAll, false, Order::MirroredThenTwoOwn, true},
    {"WithRefsPrivateTargetChange", 0x30009, kAll, false, Order::PrivateThenOwn, true},
    {"WithRefsMonitoringOffThenOn", 0x30009, kAll, false, Order::MonitoringOff, true},
    {"ForestRelayedGeometry", 0x3003A, kGeometry, false, Order::MirroredThenOwn, false},
    {"ForestOwnGeometry", 0x3003A, kGeometry, false, Order::OwnAlone, true},
    {"ForestSecondOwnGeometry", 0x3003A, kGeometry, false, Order::MirroredThenTwoOwn, true},
    {"ForestOwnOtherPart", 0x3003A, kTopology, false, Order::OwnAlone, false},
    {"ForestOwnAllParts", 0x3003A, kAll, false, Order::MirroredThenTwoOwn, false},
    {"RailCloneInStyleEditor", 0x30038, kAll, true, Order::OwnAlone, true},
    {"RailCloneRelayedInStyleEditor", 0x30038, kAll, true, Order::MirroredThenOwn, false},
    {"RailCloneElsewhere", 0x30038, kAll, false, Order::OwnAlone, false},
    {"RailCloneSecondOwnElsewhere", 0x30038, kAll, false, Order::MirroredThenTwoOwn, false},
};

class MirrorOrders : public RefNodeFixture, public ::testing::WithParamInterface<MirrorCase> {
protected:
  // The tracked object in a node; reference 0 a target that another object
  // uses too, reference 1 one that only the object uses.
  void SetUp() override {
    RefNodeFixture::SetUp();
    shared_ = new TestAnim;
    private_ = new TestAnim;
    object_ = new TestObject;
    object_->SetRef(0, shared_).SetRef(1, private_);
    GetCOREInterface()->CreateObjectNode(object_)->SetName(L"Object");
    auto* otherUser = new TestObject;
    otherUser->SetRef(0, shared_);
    GetCOREInterface()->CreateObjectNode(otherUser)->SetName(L"OtherUser");
  }

  // A record of kind bound to the object, kept by a holder node.
  RefAnim* Bind(int kind) {
    RefAnim* record = CreateRefAnim(kind);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder)->SetName(L"RecordHolder");
    record->SetAnim(object_);
    return record;
  }

  void Own(PartID part) { object_->NotifyDependents(FOREVER, part, REFMSG_CHANGE); }

  TestAnim* shared_ = nullptr;
  TestAnim* private_ = nullptr;
  TestObject* object_ = nullptr;
};

TEST_P(MirrorOrders, OnlyChangesNoMirroredTargetExplainsMarkTheRecord) {
  const MirrorCase& c = GetParam();
  HWND editor = c.styleEditorActive ? CreateWindowExW(0, L"Editor", L"Style Editor", WS_VISIBLE, 0, 0, 10, 10,
                                                      nullptr, nullptr, nullptr, nullptr)
                                    : nullptr;
  auto* record = dynamic_cast<RefAnimWithRefs*>(Bind(c.kind));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->NumExtraRefs(), 1) << "only the shared target is mirrored";
  EXPECT_EQ(record->GetReference(1), shared_);
  EXPECT_FALSE(record->IsRealDependency(shared_));

  switch (c.order) {
  case Order::MirroredThenOwn:
    shared_->NotifyDependents(FOREVER, c.part, REFMSG_CHANGE);
    break;
  case Order::OwnAlone:
    Own(c.part);
    break;
  case Order::MirroredThenTwoOwn:
    shared_->NotifyDependents(FOREVER, c.part, REFMSG_CHANGE);
    EXPECT_FALSE(record->IsModified()) << "the relay is ignored";
    Own(c.part);
    break;
  case Order::PrivateThenOwn:
    private_->NotifyDependents(FOREVER, c.part, REFMSG_CHANGE);
    break;
  case Order::MonitoringOff:
    object_->NotifyDependents(FOREVER, 0, RefAnimWithRefs::kMonitoringMessage);
    Own(c.part);
    EXPECT_FALSE(record->IsModified()) << "not watched";
    object_->NotifyDependents(FOREVER, 2, RefAnimWithRefs::kMonitoringMessage);
    EXPECT_FALSE(record->IsMonitoring()) << "only part ids 0 and 1 switch";
    object_->NotifyDependents(FOREVER, 1, RefAnimWithRefs::kMonitoringMessage);
    Own(c.part);
    break;
  }
  EXPECT_EQ(record->IsModified() != FALSE, c.marked);
  if (editor) DestroyWindow(editor);
}

INSTANTIATE_TEST_SUITE_P(RefAnimWithRefs, MirrorOrders, ::testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirrorOrders, AModifiedRecordKeepsItsMirrorWhenBoundAgainAndUndoTakesTheMarkBack) {
  RefAnim* record = Bind(0x30009);
  theHold.Begin();
  Own(kAll);
  theHold.Accept(L"edit");
  ASSERT_TRUE(record->IsModified());
  record->SetAnim(object_);
  EXPECT_EQ(record->GetReference(1), shared_);
  theHold.Undo();
  EXPECT_FALSE(record->IsModified());
  theHold.Redo();
  EXPECT_TRUE(record->IsModified()) << "the redo does not learn anew, it restores";
}

// The mirror keeps its first targets in the record and a longer list in a
// block of its own: a record bound to an object with more shared targets
// than that, then to one with a single target, then to the first again,
// mirrors each in reference order and hears the last of a long mirror.
TEST_F(MirrorOrders, AMirrorLongerThanTheRecordHoldsGrowsAndShrinksInOrder) {
  auto* wide = new TestObject;
  auto* otherUser = new TestObject;
  std::vector<TestAnim*> targets;
  for (int j = 0; j < 4; ++j) {
    targets.push_back(new TestAnim);
    wide->SetRef(j, targets.back());
    otherUser->SetRef(j, targets.back());
  }
  GetCOREInterface()->CreateObjectNode(wide)->SetName(L"Wide");
  GetCOREInterface()->CreateObjectNode(otherUser)->SetName(L"WideUser");
  auto* record = static_cast<RefAnimWithRefs*>(Bind(0x30009));
  ASSERT_EQ(record->NumExtraRefs(), 1) << "the object's shared target";

  for (int pass = 0; pass < 2; ++pass) {
    record->SetAnim(wide);
    ASSERT_EQ(record->NumExtraRefs(), 4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(record->GetReference(j + 1), targets[static_cast<std::size_t>(j)]);
    EXPECT_EQ(record->GetReference(5), nullptr);
    // The object relays its target's change.
    targets.back()->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_FALSE(record->IsModified()) << "the last mirrored target's change explains the relay";

    record->SetAnim(object_);
    ASSERT_EQ(record->NumExtraRefs(), 1);
    EXPECT_EQ(record->GetReference(1), shared_);
    EXPECT_EQ(record->GetReference(2), nullptr);
    shared_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_FALSE(record->IsModified()) << "the record hears its one mirrored target again";
  }
}

// The display mode of a rail-clone object goes back to 1 once a scene save
// is over, when it is set at all.
class RefAnimRailCloneSave : public RefNodeFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RefAnimRailCloneSave, ADisplayModeOtherThanZeroIsOneAfterTheSave) {
  const auto [before, after] = GetParam();
  auto* rail = new RailCloneObject;
  GetCOREInterface()->CreateObjectNode(rail)->SetName(L"Rail");
  IParamBlock2* display = rail->GetParamBlock(3);
  ASSERT_NE(display, nullptr);
  display->SetValue(RailCloneObject::kViewportMode, 0, before);
  auto* record = new RefAnimRailClone;
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, record);
  GetCOREInterface()->CreateObjectNode(holder)->SetName(L"RecordHolder");
  record->SetAnim(rail);

  {
    OperationStateScope saving(PreSave);
    record->Collect(nullptr);
  }
  EXPECT_EQ(display->GetInt(RailCloneObject::kViewportMode), before) << "untouched until the file is written";
  GetCOREInterface()->SaveToFile((dir_ / "scene.kvs").wstring().c_str());
  EXPECT_EQ(display->GetInt(RailCloneObject::kViewportMode), after);
  display->SetValue(RailCloneObject::kViewportMode, 0, before);
  GetCOREInterface()->SaveToFile((dir_ / "again.kvs").wstring().c_str());
  EXPECT_EQ(display->GetInt(RailCloneObject::kViewportMode), before) << "the callback ran once";
}

INSTANTIATE_TEST_SUITE_P(Modes, RefAnimRailCloneSave,
                         ::testing::Values(std::pair{2, 1}, std::pair{0, 0}, std::pair{1, 1}));

// A modifier with references keeps a ModContext copy after its carrier after
// the mirrored references, and writes it after the mirror count.
TEST_F(RefNodeFixture, RefAnimWithRefsModKeepsItsModContextInChunk0xD1B) {
  INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
  auto* bend = new BendModifier;
  ASSERT_TRUE(GetCOREInterface()->AddModifier(*node, *bend));
  auto* record = new RefAnimWithRefsMod;
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, record);
  GetCOREInterface()->CreateObjectNode(holder)->SetName(L"RecordHolder");
  record->SetPath(PathNames{MSTR(L"Mods"), MSTR(L"Bend")});
  record->SetPathByNumber(PathNumbers{2, 1}, FALSE);
  record->SetAnim(bend);
  ASSERT_EQ(record->NumExtraRefs(), 1) << "the bend's parameter block";
  EXPECT_EQ(record->CarrierIndex(), 2);
  record->SetFlag(RefAnim::Modified, TRUE, FALSE);
  {
    OperationStateScope unloading(Unloading);
    record->Collect(node);
  }
  ASSERT_NE(record->GetKeptModContext(), nullptr) << "a bend has no local data: a copy is kept";
  EXPECT_EQ(record->GetCarrier(), nullptr);

  const std::vector<BYTE> bytes = SavedChunks(*record);
  RefAnimWithRefsMod loaded;
  ASSERT_EQ(LoadChunks(loaded, bytes), IO_OK);
  EXPECT_EQ(loaded.NumExtraRefs(), 1) << "the mirror is sized for the reference system";
  ASSERT_NE(loaded.GetKeptModContext(), nullptr);
  ASSERT_NE(loaded.GetKeptModContext()->tm, nullptr);
  EXPECT_EQ(*loaded.GetKeptModContext()->tm, *record->GetKeptModContext()->tm);
  EXPECT_EQ(loaded.GetFlags(), RefAnim::Modified);
}

TEST_F(RefNodeFixture, RefAnimWithRefsLoadRefusesAMirrorTheFileCannotHold) {
  ChunkWriter writer;
  writer.BeginChunk(RefAnimWithRefs::kExtraRefCountChunk);
  writer.PutI32(0x40000000);
  writer.EndChunk();
  RefAnimWithRefs record;
  EXPECT_NE(LoadChunks(record, writer.Bytes()), IO_OK);
  EXPECT_EQ(record.NumExtraRefs(), 0);
}

} // namespace

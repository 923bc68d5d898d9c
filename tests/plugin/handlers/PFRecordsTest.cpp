// Particle-system records on a small scene of their own: an event with three
// actions ("Birth", "Speed", "Shape") and a source wired to it and to a
// second event. Each test edits through the particle interfaces, as the
// user's tools do, and checks what the record learnt, what undo and redo
// give back and what a damaged file does.
#include "plugin/records/RefBaseFixture.h"
#include "plugin/support/RecordChunks.h"

#include "handlers/objects/RefAnimPFSource.h"
#include "handlers/objects/RefAnimPFTest.h"
#include "plugins/PFActionList.h"
#include "plugins/PFSource.h"
#include "plugins/PFSystem.h"

namespace {

class PFRecordsTest : public RefBaseFixture {
protected:
  void SetUp() override {
    RefBaseFixture::SetUp();
    event = MakeNode(new PFActionList, L"Event 1");
    other = MakeNode(new PFActionList, L"Event 2");
    source = MakeNode(new PFSource, L"Source");
    for (const MCHAR* name : {L"Birth", L"Speed", L"Shape"}) List(event)->AppendAction(MakeNode(new PFAction, name));
    Set()->AppendActionList(event);
    Set()->AppendActionList(other);
  }

  static INode* MakeNode(Object* obj, const MCHAR* name) {
    INode* node = GetCOREInterface()->CreateObjectNode(obj);
    node->SetName(name);
    return node;
  }
  static IPFActionList* List(INode* node) {
    return static_cast<IPFActionList*>(node->GetObjectRef()->GetInterface(PFACTIONLIST_INTERFACE));
  }
  IPFActionListSet* Set() {
    return static_cast<IPFActionListSet*>(source->GetObjectRef()->GetInterface(PFACTIONLISTSET_INTERFACE));
  }
  // A record bound to node's object, kept alive by a holder node.
  RefAnimPFSource* Track(INode* node, int kind) {
    auto* record = new RefAnimPFSource(kind);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, record);
    GetCOREInterface()->CreateObjectNode(holder);
    record->SetAnim(node->GetObjectRef());
    return record;
  }
  template <class Edit>
  static void Step(Edit edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"edit");
  }

  INode* event = nullptr;
  INode* other = nullptr;
  INode* source = nullptr;
};

// The three tables as text: toggled, added, monitored (with link positions).
std::wstring Tables(RefAnimPFSource* r) {
  std::wstring s = L"T:";
  for (const auto& t : r->GetToggledActions()) s += t->name.str() + L"@" + std::to_wstring(t->index) + L"=" + std::to_wstring(t->active) + L" ";
  s += L"A:";
  for (const auto& a : r->GetAddedActions())
    s += (a->node ? a->node->GetName() : L"-") + std::wstring(L"@") + std::to_wstring(a->index) + L"=" + std::to_wstring(a->active) + L" ";
  s += L"M:";
  for (const auto& m : r->GetMonitoredActions())
    s += std::to_wstring(m->active) + L"/" + std::to_wstring(PositionOf(r->GetAddedActions(), m->added)) + L"/" +
         std::to_wstring(PositionOf(r->GetToggledActions(), m->toggled)) + L" ";
  return s;
}

TEST_F(PFRecordsTest, RefAnimPFSourceActionEditsAreLearntAndUndoneExactly) {
  RefAnimPFSource* record = Track(event, 0);
  INode* spin = MakeNode(new PFAction, L"Spin");
  const std::wstring start = Tables(record);
  Step([&] { List(event)->ActivateAction(1, false); });
  const std::wstring toggled = Tables(record);
  EXPECT_EQ(toggled, L"T:Speed@1=0 A:M:1/-1/-1 0/-1/0 1/-1/-1 ");
  Step([&] { List(event)->InsertAction(spin, 1); });
  const std::wstring added = Tables(record);
  // The toggled entry moved with its action.
  EXPECT_EQ(added, L"T:Speed@2=0 A:Spin@1=1 M:1/-1/-1 1/0/-1 0/-1/0 1/-1/-1 ");
  // Switching the added action changes its own entry only; switching the
  // file's action back keeps its one entry with the last state.
  Step([&] { List(event)->ActivateAction(1, false); });
  Step([&] { List(event)->ActivateAction(2, true); });
  EXPECT_EQ(Tables(record), L"T:Speed@2=1 A:Spin@1=0 M:1/-1/-1 0/0/-1 1/-1/0 1/-1/-1 ");
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Tables(record), added);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Tables(record), toggled);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Tables(record), start);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Tables(record), added);
  EXPECT_EQ(record->GetReference(2), spin);

  // Removing the added action again leaves nothing of it; removing a file's
  // action records nothing.
  Step([&] { List(event)->RemoveAction(1); });
  Step([&] { List(event)->RemoveAction(0); });
  EXPECT_EQ(Tables(record), L"T:Speed@0=0 A:M:0/-1/0 1/-1/-1 ");
  EXPECT_EQ(record->NumRefs(), 2);
}

TEST_F(PFRecordsTest, RefAnimPFSourceTwoAdditionsAtOneIndexKeepTheirOrder) {
  RefAnimPFSource* record = Track(event, 0);
  INode* first = MakeNode(new PFAction, L"First");
  INode* second = MakeNode(new PFAction, L"Second");
  List(event)->InsertAction(first, 1);
  List(event)->InsertAction(second, 2);
  ASSERT_EQ(record->GetAddedActions().size(), 2u);
  EXPECT_EQ(record->GetAddedActions()[0]->node, first);
  EXPECT_EQ(record->GetAddedActions()[1]->node, second);
}

TEST_F(PFRecordsTest, RefAnimPFSourceWiringRecordsByHowTheWireWent) {
  RefAnimPFSource* record = Track(source, 1);
  INode* local = MakeNode(new PFActionList, L"Local");
  // Wired and unwired again: an empty added entry, no deletion.
  Step([&] { Set()->AppendActionList(local); });
  ASSERT_EQ(record->GetAddedConnections().size(), 1u);
  EXPECT_EQ(record->GetAddedConnections()[0], local);
  Step([&] { Set()->RemoveActionList(2); });
  EXPECT_EQ(record->GetAddedConnections()[0], nullptr);
  EXPECT_TRUE(record->GetDeletedConnections().empty());
  // A wire removed by hand is recorded, and undone exactly.
  Step([&] { Set()->RemoveActionList(1); });
  ASSERT_EQ(record->GetDeletedConnections().size(), 1u);
  EXPECT_EQ(record->GetDeletedConnections()[0]->name, MSTR(L"Event 2"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(record->GetDeletedConnections().empty());
  EXPECT_EQ(Set()->NumActionLists(), 2);
  // A wired event deleted with its node leaves the set without a record.
  Step([&] { GetCOREInterface()->DeleteNode(other); });
  EXPECT_EQ(Set()->NumActionLists(), 1);
  EXPECT_TRUE(record->GetDeletedConnections().empty());
}

TEST_F(PFRecordsTest, RefAnimPFSourceOfAnEventIgnoresWiring) {
  RefAnimPFSource* eventRecord = Track(event, 0);
  // The event record hears the source's messages only through its own
  // object: make the event's object send one.
  event->GetObjectRef()->NotifyDependents(FOREVER, PART_ALL, PFMSG_LISTS_CHANGED, 0, TRUE);
  EXPECT_TRUE(eventRecord->GetAddedConnections().empty());
  EXPECT_FALSE(eventRecord->TestFlag(RefAnim::Modified));
}

TEST_F(PFRecordsTest, RefAnimPFSourceChunksRoundTripAndAbsurdCountsFail) {
  List(source)->AppendAction(MakeNode(new PFAction, L"Render"));
  RefAnimPFSource* record = Track(source, 1);
  List(source)->ActivateAction(0, false);
  Set()->RemoveActionList(1);
  const std::vector<BYTE> bytes = SavedChunks(*record);
  RefAnimPFSource copy(0);
  ASSERT_EQ(LoadChunks(copy, bytes), IO_OK);
  EXPECT_EQ(copy.GetSourceKind(), 1);
  ASSERT_EQ(copy.GetToggledActions().size(), 1u);
  EXPECT_EQ(copy.GetToggledActions()[0]->name, MSTR(L"Render"));
  ASSERT_EQ(copy.GetDeletedConnections().size(), 1u);
  EXPECT_EQ(copy.GetDeletedConnections()[0]->index, 1);

  for (USHORT id : {RefAnimPFSource::kToggledCountChunk, RefAnimPFSource::kAddedCountChunk,
                    RefAnimPFSource::kConnectionCountChunk, RefAnimPFSource::kDeletedCountChunk,
                    RefAnimPFSource::kMonitoredCountChunk}) {
    for (LONG count : {-1, 0x7FFFFFFF}) {
      ChunkWriter writer;
      writer.BeginChunk(RefAnimPFSource::kToggledChunk);
      writer.BeginChunk(0x00);
      writer.PutWString(L"Kept");
      writer.EndChunk();
      writer.BeginChunk(0x01);
      writer.PutI32(0);
      writer.PutI32(1);
      writer.EndChunk();
      writer.EndChunk();
      writer.BeginChunk(id);
      writer.PutI32(count);
      writer.EndChunk();
      RefAnimPFSource damaged(1);
      EXPECT_NE(LoadChunks(damaged, writer.Bytes()), IO_OK) << "chunk " << id << " count " << count;
      EXPECT_TRUE(damaged.GetToggledActions().empty());
      EXPECT_EQ(damaged.NumRefs(), 2);
    }
  }
}

TEST_F(PFRecordsTest, RefAnimPFTestKeepsTheEventAliveOnlyWhenModified) {
  INode* test = MakeNode(new PFTestAction, L"Age Test");
  List(event)->AppendAction(test);
  auto* tester = static_cast<IPFTest*>(test->GetObjectRef()->GetInterface(PFTEST_INTERFACE));
  tester->SetNextActionList(other, test);
  auto* record = new RefAnimPFTest;
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, record);
  GetCOREInterface()->CreateObjectNode(holder);
  record->ReplaceReference(1, test);
  record->SetAnim(test->GetObjectRef());
  EXPECT_EQ(record->GetNextList(), other);
  EXPECT_EQ(record->GetNextListName(), MSTR(L"Event 2"));
  EXPECT_FALSE(record->IsRealDependency(other));

  INode* local = MakeNode(new PFActionList, L"Local");
  Step([&] { tester->SetNextActionList(local, test); });
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));
  EXPECT_EQ(record->GetNextList(), local);
  EXPECT_EQ(record->GetNextListName(), MSTR(L"Local"));
  EXPECT_TRUE(record->IsRealDependency(local));
  Step([&] { tester->ClearNextActionList(test); });
  EXPECT_EQ(record->GetNextList(), nullptr);
  EXPECT_EQ(record->GetNextListName(), MSTR());
}

} // namespace

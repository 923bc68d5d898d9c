// The multi-element text record: what Collect takes out of the object's
// element list and ReleaseExtraRefs puts back, a reload of a file with fewer
// elements than the record remembers, and element nodes the user adds to a
// referenced text joining the reference.
#include "plugin/noderef/ModifierRecordsFixture.h"
#include "plugin/handlers/RecordScene.h"
#include "plugin/helper/LoadFixture.h"
#include "plugin/support/RecordChunks.h"

#include "anim/Control.h"
#include "anim/IListControl.h"
#include "handlers/objects/RefAnimTextPlus.h"
#include "plugins/TextPlusObject.h"
#include "refs/RefTargContainer.h"

namespace {

// Drives a text record through edits, collects, reloads and saved chunks, reading the outcome from
// the text's element list, its kElementMode parameter and the nodes the record keeps. The scene
// fixture builds a text with numbered elements and reaches its record through the owning RefNode.
// Order matters: the record has to be marked modified before Collect empties the list, and
// ReleaseExtraRefs then refills it from the kept nodes. The tests on a loaded reference start from
// a saved file instead, and watch records appear as elements are added.
class TextPlusScene : public ModifierRecordsFixture {
protected:
  // A node "Title" holding a text object with count element nodes.
  static TextPlusObject* MakeTitle(int count) {
    auto* text = new TextPlusObject;
    GetCOREInterface()->CreateObjectNode(text)->SetName(L"Title");
    for (int i = 0; i < count; ++i) {
      // Each element is a scene node of its own, named by its index, so a test can look it up by
      // name and check its place in the list.
      INode* element = GetCOREInterface()->CreateObjectNode(new BoxObject);
      element->SetName((L"Element" + std::to_wstring(i)).c_str());
      text->AddElement(element);
    }
    // A value other than 0 lets the tests tell the mode Collect leaves behind (0) from the one put
    // back (5).
    text->GetParamBlock(0)->SetValue(TextPlusObject::kElementMode, 0, 5);
    return text;
  }

  static int Mode(TextPlusObject* text) { return text->GetParamBlock(0)->GetInt(TextPlusObject::kElementMode); }

  static RefAnimTextPlus* Record(RefNode* owner, TextPlusObject* text) {
    // The cast gives null for a record of another kind, so callers assert the result before using
    // it.
    return dynamic_cast<RefAnimTextPlus*>(RecordOf(owner, text));
  }
};

TEST_F(TextPlusScene, RefAnimTextPlusCollectKeepsTheElementsOnlyOfAnEditedObject) {
  TextPlusObject* text = MakeTitle(3);
  RefNode* owner = KeepRecord(Node(L"Title"));
  RefAnimTextPlus* record = Record(owner, text);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetElementCount(), 3);

  {
    OperationStateScope duplicating(Duplicating);
    record->Collect(nullptr);
  }
  EXPECT_EQ(text->GetElementList()->GetNumItems(), 3) << "no override bit: the list stays";

  // No value of the text changes here; the message alone marks the record. The two Collect calls
  // are otherwise alike, so the mark accounts for their different results.
  text->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  ASSERT_TRUE(record->IsModified());
  {
    OperationStateScope duplicating(Duplicating);
    record->Collect(nullptr);
  }
  EXPECT_EQ(text->GetElementList()->GetNumItems(), 0);
  EXPECT_EQ(Mode(text), 0);
  // Read before ReleaseExtraRefs, which leaves the record with no kept nodes.
  const Tab<INode*> kept = record->GetKeptElementNodes();
  ASSERT_EQ(kept.Count(), 3);
  EXPECT_EQ(kept[0], Node(L"Element0")) << "in list order";

  record->ReleaseExtraRefs();
  ASSERT_EQ(text->GetElementList()->GetNumItems(), 3);
  EXPECT_EQ(text->GetElementList()->GetItem(2), Node(L"Element2"));
  EXPECT_EQ(Mode(text), 5);
  EXPECT_EQ(record->GetKeptElementNodes().Count(), 0);
}

TEST_F(TextPlusScene, RefAnimTextPlusReloadWithFewerElementsMakesTheMissingNodes) {
  GetCOREInterface()->ResetScene();
  MakeTitle(1);
  const std::wstring source = PathOf("title.kvs");
  // Saved while the text has one element; the two added below exist only in the scene, so the
  // reload meets a record that counts three.
  GetCOREInterface()->SaveToFile(source.c_str());
  auto* local = dynamic_cast<TextPlusObject*>(Node(L"Title")->GetObjectRef());
  RefNode* owner = KeepRecord(Node(L"Title"));
  RefAnimTextPlus* record = Record(owner, local);
  ASSERT_NE(record, nullptr);
  // Starts at 1 because MakeTitle already made element 0: one plus two gives the three expected
  // below.
  for (int i = 1; i < 3; ++i) {
    INode* element = GetCOREInterface()->CreateObjectNode(new BoxObject);
    element->SetName((L"LocalElement" + std::to_wstring(i)).c_str());
    local->AddElement(element);
  }
  EXPECT_EQ(record->GetElementCount(), 3) << "learnt from the element message";
  // Adding elements does not count as an edit, so the record needs this message to be modified
  // before the reload.
  local->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  ASSERT_TRUE(record->IsModified());

  INode* fresh = ReloadFrom(owner, source, L"Title");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetObjectRef(), local) << "the local object is back";
  RefTargContainer* list = local->GetElementList();
  ASSERT_EQ(list->GetNumItems(), 3);
  // Index 0 is the one place the file can fill. Indices 1 and 2 have no node there, so theirs are
  // made new and named after the index, not after the "LocalElement" nodes.
  auto* first = dynamic_cast<INode*>(list->GetItem(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WStr(first->GetName()), L"Element0") << "the fresh element node";
  for (int i = 1; i < 3; ++i) {
    auto* made = dynamic_cast<INode*>(list->GetItem(i));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(WStr(made->GetName()), (i == 1 ? L"ElementNode_0001" : L"ElementNode_0002"));
    EXPECT_EQ(made->GetObjectRef()->ClassID(), Class_ID(9, 0));
    EXPECT_EQ(made->GetParentNode(), fresh);
    Control* tm = made->GetTMController();
    ASSERT_NE(tm, nullptr);
    for (Control* part : {tm->GetPositionController(), tm->GetRotationController(), tm->GetScaleController()}) {
      // A missing controller also ends as null here, so the assertion reports it instead of the
      // loop dereferencing it.
      auto* entries = part ? dynamic_cast<IListControl*>(part->GetInterface(LIST_CONTROL_INTERFACE)) : nullptr;
      ASSERT_NE(entries, nullptr);
      ASSERT_EQ(entries->GetListCount(), 2);
      EXPECT_EQ(entries->GetName(0), MSTR(L"Text Control"));
      // The active index counts from 0, so the second entry is active, not "Text Control".
      EXPECT_EQ(entries->GetActive(), 1);
    }
  }
  EXPECT_EQ(Mode(local), 5) << "parameter 16 restored";
}

// Elements the user adds to a referenced text while working join the
// reference through its helper, each once; an element that already has a
// record is not added again.
class TextPlusReference : public InitializedLoadFixture {};

TEST_F(TextPlusReference, RefAnimTextPlusElementsAddedAfterTheLoadJoinTheReference) {
  auto* source = new TextPlusObject;
  GetCOREInterface()->CreateObjectNode(source)->SetName(L"Title");
  source->AddElement(Box(L"Element0"));
  const std::wstring path = PathOf("title.kvs");
  GetCOREInterface()->SaveToFile(path.c_str());
  // Clears the scene the file was made from, so the lookups by name below find the nodes the
  // reference loads.
  ResetAll();
  KelvaronsHelper* helper = NewHelper(path);
  ASSERT_TRUE(LoadReference(helper));
  auto* text = dynamic_cast<TextPlusObject*>(Node(L"Title")->GetObjectRef()->FindBaseObject());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(FindRefNode(Node(L"Element0")), nullptr);
  // Taken as a baseline, so the later checks count only the records that the added elements bring.
  const int records = helper->refNodes.Count();

  INode* added = Box(L"Added");
  ASSERT_EQ(FindRefNode(added), nullptr) << "made here, the node is no part of the reference yet";
  // Nothing runs between this call and the lookup, so the record has to be made while the element
  // is being added.
  text->AddElement(added);
  RefNode* joined = FindRefNode(added);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(helper->refNodes.Count(), records + 1);
  EXPECT_NE(std::find(helper->refNodes.begin(), helper->refNodes.end(), joined), helper->refNodes.end());

  // A second element: only it joins. An element already in the reference
  // (the file's own, listed twice) gets no second record.
  text->AddElement(Box(L"Second"));
  text->AddElement(Node(L"Element0"));
  EXPECT_NE(FindRefNode(Node(L"Second")), nullptr);
  EXPECT_EQ(helper->refNodes.Count(), records + 2);
  EXPECT_EQ(FindRefNode(added), joined);
  auto* record = dynamic_cast<RefAnimTextPlus*>(RecordOf(FindRefNode(Node(L"Title")), text));
  ASSERT_NE(record, nullptr);
  // The record counts list entries, not distinct nodes: Element0, Added, Second and Element0 again
  // make 4, while only two records joined.
  EXPECT_EQ(record->GetElementCount(), 4);
  EXPECT_FALSE(record->IsModified()) << "a new element is no edit of the text";
}

TEST_F(TextPlusScene, RefAnimTextPlusChunksRoundTrip) {
  TextPlusObject* text = MakeTitle(2);
  RefNode* owner = KeepRecord(Node(L"Title"));
  RefAnimTextPlus* record = Record(owner, text);
  ASSERT_NE(record, nullptr);
  text->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  {
    OperationStateScope duplicating(Duplicating);
    record->Collect(nullptr);
  }
  // This record is never bound to an object, so the count of 2 and the value 5 can come only from
  // the chunk.
  RefAnimTextPlus loaded;
  ASSERT_EQ(LoadChunks(loaded, SavedChunks(*record)), IO_OK);
  EXPECT_EQ(loaded.GetElementCount(), 2);
  EXPECT_EQ(loaded.GetParam16Value(), 5);
  // Puts the elements back into the text once the bytes are saved, since Collect had taken them
  // out.
  record->ReleaseExtraRefs();
}

// A reload makes a node for each element the count announces: a count no
// file could hold, or a chunk cut short, fails the load and leaves the
// record as it was.
TEST_F(TextPlusScene, RefAnimTextPlusLoadRefusesADamagedElementsChunk) {
  // Each row lists the 32-bit values of one chunk in file order: the element count, then the
  // parameter.
  const struct {
    const char* name;
    std::vector<LONG> values;
  } rows[] = {
      {"negative count", {-1, 5}},
      {"count beyond the file", {0x40000000, 5}},
      {"no parameter after the count", {3}},
  };
  for (const auto& row : rows) {
    ChunkWriter writer;
    writer.BeginChunk(RefAnimTextPlus::kElementsChunk);
    for (LONG value : row.values) writer.PutI32(value);
    writer.EndChunk();
    // A new record for each row starts with both values at 0, so nothing carries over from the row
    // before.
    RefAnimTextPlus record;
    EXPECT_NE(LoadChunks(record, writer.Bytes()), IO_OK) << row.name;
    // In the last row the count 3 is readable and plausible, yet it must not stick: a loader that
    // stored it before reading the parameter would fail here.
    EXPECT_EQ(record.GetElementCount(), 0) << row.name;
    EXPECT_EQ(record.GetParam16Value(), 0) << row.name;
  }
}

} // namespace

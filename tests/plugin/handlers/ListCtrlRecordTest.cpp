// The list controller record on a referenced node whose position is a list:
// each local edit of the list comes back after a reload onto the same source
// and onto one whose list gained an entry, and a second reload changes
// nothing; instanced lists, undo and redo, a save and reopen, what marks the
// record, and the records below the entries that must follow them.
#include "plugin/helper/LoadFixture.h"

#include "anim/KeyControl.h"
#include "anim/ListControl.h"
#include "handlers/rigs/RefAnimListCtrl.h"
#include "helper/HelperLists.h"

#include <functional>

namespace {

using Names = std::vector<std::wstring>;

ListControlBase* PositionList(INode* node) {
  return dynamic_cast<ListControlBase*>(node->GetTMController()->GetPositionController());
}

Names EntryNames(IListControl* list) {
  Names names;
  for (int i = 0; i < list->GetListCount(); ++i) names.push_back(list->GetName(i).str());
  return names;
}

Point3 ValueOf(Control* c) {
  Point3 p;
  Interval valid = FOREVER;
  c->GetValue(0, &p, valid);
  return p;
}

Point3KeyControl* Linear(Point3 value) {
  Point3KeyControl* c = NewLinearPosition();
  c->SetValue(0, &value);
  return c;
}

// The list record of list among its dependents (the first), or null.
RefAnimListCtrl* RecordOf(Animatable* list) {
  Tab<RefAnim*> records;
  FindRefAnimsOf(list, records);
  for (RefAnim* r : records)
    if (r->ClassID() == RefAnimListCtrl::kClassID) return static_cast<RefAnimListCtrl*>(r);
  return nullptr;
}

class ListCtrlRecordTest : public InitializedLoadFixture {
protected:
  // Crate's position is a list of the entries named, [i, 0, 0] each (unnamed
  // entries when names are empty); twin, when given, shares the list. grow
  // appends "D" [0, 0, 7].
  std::wstring SaveListSource(const char* file, const Names& names, bool grow = false, const MCHAR* twin = nullptr) {
    INode* crate = Box(L"Crate");
    ListControlBase* list = NewPositionList();
    crate->GetTMController()->SetPositionController(list);
    for (std::size_t i = 0; i < names.size(); ++i)
      list->AppendItem(Linear(Point3(static_cast<float>(i + 1), 0.0f, 0.0f)), MSTR(names[i].c_str()));
    if (grow) list->AppendItem(Linear(Point3(0.0f, 0.0f, 7.0f)), MSTR(L"D"));
    if (twin) Box(twin)->GetTMController()->SetPositionController(list);
    Box(L"Post");
    const std::wstring path = PathOf(file);
    GetCOREInterface()->SaveToFile(path.c_str());
    ResetAll();
    return path;
  }
  static void ReplaceFile(const std::wstring& from, const std::wstring& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  }
  static ListControlBase* Crate() { return PositionList(Node(L"Crate")); }
};

struct ListRow {
  const char* name;
  std::function<void(ListControlBase*)> edit;
  Names same;  // the entries after a reload onto the same source
  Names grown; // and onto the source with "D" appended
  std::function<void(ListControlBase*)> check;
};

TEST_F(ListCtrlRecordTest, EachLocalEditComesBackOnTheSameAndOnAGrownSource) {
  const std::vector<ListRow> rows = {
      {"rename twice",
       [](ListControlBase* l) {
         l->SetName(1, L"X");
         l->SetName(1, L"Y");
       },
       {L"A", L"Y", L"C"}, {L"A", L"Y", L"C", L"D"},
       [](ListControlBase* l) {
         const auto& renamed = RecordOf(l)->GetTables().renamed;
         ASSERT_EQ(renamed.size(), 1u);
         EXPECT_EQ(renamed[0].oldName, MSTR(L"B"));
         EXPECT_EQ(renamed[0].newName, MSTR(L"Y"));
       }},
      {"rename, then delete",
       [](ListControlBase* l) {
         l->SetName(1, L"X");
         l->DeleteItem(1);
       },
       {L"A", L"C"}, {L"A", L"C", L"D"},
       [](ListControlBase* l) {
         const ListCtrlTables& t = RecordOf(l)->GetTables();
         EXPECT_TRUE(t.renamed.empty());
         ASSERT_EQ(t.deleted.size(), 1u);
         EXPECT_EQ(t.deleted[0].name, MSTR(L"B"));
       }},
      {"delete an added entry",
       [](ListControlBase* l) {
         l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
         l->DeleteItem(3);
       },
       {L"A", L"B", L"C"}, {L"A", L"B", L"C", L"D"},
       [](ListControlBase* l) {
         EXPECT_TRUE(RecordOf(l)->GetTables().added.empty());
         EXPECT_TRUE(RecordOf(l)->GetTables().deleted.empty());
       }},
      {"insert before file entry 1",
       [](ListControlBase* l) {
         l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
         l->CutItem(3);
         l->PasteItem(1);
       },
       {L"A", L"E", L"B", L"C"}, {L"A", L"E", L"B", L"C", L"D"},
       [](ListControlBase* l) { EXPECT_EQ(ValueOf(l->GetSubCtrl(1)), Point3(0.0f, 9.0f, 0.0f)); }},
      {"append", [](ListControlBase* l) { l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E"); },
       {L"A", L"B", L"C", L"E"}, {L"A", L"B", L"C", L"D", L"E"},
       [](ListControlBase* l) {
         EXPECT_EQ(ValueOf(l->GetSubCtrl(l->GetListCount() - 1)), Point3(0.0f, 9.0f, 0.0f));
         // Nothing below a local entry gets a record of its own.
         EXPECT_EQ(RecordOf(l->GetSubCtrl(l->GetListCount() - 1)), nullptr);
       }},
      {"two deletions",
       [](ListControlBase* l) {
         l->DeleteItem(2);
         l->DeleteItem(0);
       },
       {L"B"}, {L"B", L"D"}, nullptr},
      {"an entry's controller exchanged in place",
       [](ListControlBase* l) { l->AssignController(Linear(Point3(0.0f, 9.0f, 0.0f)), 1); },
       {L"A", L"B", L"C"}, {L"A", L"B", L"C", L"D"},
       [](ListControlBase* l) { EXPECT_EQ(ValueOf(l->GetSubCtrl(1)), Point3(0.0f, 9.0f, 0.0f)); }},
      {"two entries at once keep the local list whole",
       [](ListControlBase* l) {
         SetOperationState(Loading);
         l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
         SetOperationState(Idle);
         l->AppendItem(Linear(Point3(0.0f, 8.0f, 0.0f)), L"F");
       },
       {L"A", L"B", L"C", L"E", L"F"}, {L"A", L"B", L"C", L"E", L"F"},
       [](ListControlBase* l) { EXPECT_TRUE(RecordOf(l)->TestFlag(RefAnim::Replaced)); }},
      {"active entry", [](ListControlBase* l) { l->SetActive(2); }, {L"A", L"B", L"C"}, {L"A", L"B", L"C", L"D"},
       [](ListControlBase* l) { EXPECT_EQ(l->GetActive(), 2); }},
      {"active entry, then an entry inserted before it",
       [](ListControlBase* l) {
         l->SetActive(2);
         l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
         l->CutItem(3);
         l->PasteItem(0);
       },
       {L"E", L"A", L"B", L"C"}, {L"E", L"A", L"B", L"C", L"D"},
       [](ListControlBase* l) { EXPECT_EQ(l->GetName(l->GetActive()), MSTR(L"C")); }},
      {"weight", [](ListControlBase* l) { l->SetWeight(1, 0, 0.25f); }, {L"A", L"B", L"C"},
       {L"A", L"B", L"C", L"D"},
       [](ListControlBase* l) {
         EXPECT_EQ(l->GetWeight(1, 0), 0.25f);
         EXPECT_TRUE(RecordOf(l)->TestFlag(RefAnim::Modified));
       }},
  };
  const std::wstring grown = SaveListSource("grown.kvs", {L"A", L"B", L"C"}, true);
  const std::wstring same = SaveListSource("same.kvs", {L"A", L"B", L"C"});
  for (const ListRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    const std::wstring source = PathOf("source.kvs");
    ReplaceFile(same, source);
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    row.edit(Crate());
    const Names edited = EntryNames(Crate());

    auto reloadAndCheck = [&](const Names& expected, const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(helper->Reload(), 1);
      ASSERT_NE(Crate(), nullptr);
      EXPECT_EQ(EntryNames(Crate()), expected);
      if (row.check) row.check(Crate());
      EXPECT_NE(Node(L"Post"), nullptr);
    };
    reloadAndCheck(row.same, "same source");
    EXPECT_EQ(edited, row.same);
    reloadAndCheck(row.same, "same source again");
    ReplaceFile(grown, source);
    reloadAndCheck(row.grown, "grown source");
    reloadAndCheck(row.grown, "grown source again");
    EXPECT_EQ(the_listener->Text().find(L"Error"), std::wstring::npos) << WStr(the_listener->Text()).ToUTF8();
  }
}

// The records of the entries' sub-controllers follow their entries: a value
// edited below a renamed entry, and below an entry that moved down when one
// before it was deleted, among entries known only by their class's name.
TEST_F(ListCtrlRecordTest, ValueEditsBelowRenamedAndMovedEntriesComeBackOnTheirEntries) {
  struct Case {
    const char* name;
    Names entries;
    std::function<void(ListControlBase*)> edit; // after entry 2's value changed
    int entry;                                  // where that value is after the reload
  };
  const Case cases[] = {
      {"renamed", {L"A", L"B", L"C"}, [](ListControlBase* l) { l->SetName(2, L"Z"); }, 2},
      {"unnamed, renamed", {L"", L"", L""}, [](ListControlBase* l) { l->SetName(2, L"Z"); }, 2},
      {"unnamed, moved down", {L"", L"", L""}, [](ListControlBase* l) { l->DeleteItem(0); }, 1},
      {"unnamed, moved up", {L"", L"", L""},
       [](ListControlBase* l) {
         l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"");
         l->CutItem(3);
         l->PasteItem(0);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    KelvaronsHelper* helper = NewHelper(SaveListSource("source.kvs", c.entries));
    ASSERT_TRUE(LoadReference(helper));
    Point3 local(5.0f, 6.0f, 7.0f);
    Crate()->GetSubCtrl(2)->SetValue(0, &local);
    c.edit(Crate());
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(ValueOf(Crate()->GetSubCtrl(c.entry)), local);
    EXPECT_EQ(helper->Reload(), 1);
    EXPECT_EQ(ValueOf(Crate()->GetSubCtrl(c.entry)), local);
  }
}

// One list shared by two merged nodes has a record on each: the edit is
// applied once, both records hold it after the reload, and an edit made after
// the reload is learnt as that edit alone.
TEST_F(ListCtrlRecordTest, AnInstancedListIsReappliedOnceAndKeepsLearning) {
  KelvaronsHelper* helper = NewHelper(SaveListSource("source.kvs", {L"A", L"B", L"C"}, false, L"Twin"));
  ASSERT_TRUE(LoadReference(helper));
  ASSERT_EQ(Crate(), PositionList(Node(L"Twin")));
  Crate()->SetName(1, L"X");
  Crate()->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
  ASSERT_EQ(helper->Reload(), 1);

  ListControlBase* list = Crate();
  ASSERT_EQ(list, PositionList(Node(L"Twin")));
  EXPECT_EQ(EntryNames(list), (Names{L"A", L"X", L"C", L"E"}));
  Tab<RefAnim*> records;
  FindRefAnimsOf(list, records);
  std::vector<RefAnimListCtrl*> twins;
  for (RefAnim* r : records)
    if (r->ClassID() == RefAnimListCtrl::kClassID) twins.push_back(static_cast<RefAnimListCtrl*>(r));
  ASSERT_EQ(twins.size(), 2u);

  list->SetName(0, L"W");
  for (RefAnimListCtrl* twin : twins) {
    const ListCtrlTables& t = twin->GetTables();
    EXPECT_FALSE(twin->TestFlag(RefAnim::Replaced));
    EXPECT_EQ(t.renamed.size(), 2u);
    EXPECT_EQ(t.added.size(), 1u);
    EXPECT_EQ(t.monitored.size(), 4u);
  }
  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(EntryNames(Crate()), (Names{L"W", L"X", L"C", L"E"}));
}

// An added entry undone and redone is one entry, alive, after the reload.
TEST_F(ListCtrlRecordTest, AnAdditionUndoneAndRedoneIsAppendedOnce) {
  KelvaronsHelper* helper = NewHelper(SaveListSource("source.kvs", {L"A", L"B", L"C"}));
  ASSERT_TRUE(LoadReference(helper));
  RefAnimListCtrl* record = RecordOf(Crate());
  ASSERT_NE(record, nullptr);
  Point3KeyControl* local = Linear(Point3(0.0f, 9.0f, 0.0f));
  const AnimHandle localHandle = Animatable::GetHandleByAnim(local);

  theHold.Begin();
  Crate()->AppendItem(local, L"E");
  theHold.Accept(L"append");
  ASSERT_EQ(record->GetTables().added.size(), 1u);
  theHold.Undo();
  EXPECT_TRUE(record->GetTables().added.empty());
  EXPECT_EQ(record->NumRefs(), RefAnimListCtrl::kFirstAddedRef);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  theHold.Redo();
  ASSERT_EQ(record->GetTables().added.size(), 1u);
  EXPECT_EQ(record->GetReference(RefAnimListCtrl::kFirstAddedRef), local);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(EntryNames(Crate()), (Names{L"A", L"B", L"C", L"E"}));
  ASSERT_EQ(Animatable::GetAnimByHandle(localHandle), local);
  EXPECT_EQ(Crate()->GetSubCtrl(3), local);
}

// What marks the record: a change the user makes while idle, once, with its
// own undo record where the change is structural; nothing while an operation
// runs, and nothing when such a change is undone; a redo gives the mark back
// with the change.
TEST_F(ListCtrlRecordTest, OnlyTheUsersOwnChangesMarkTheRecord) {
  struct Row {
    const char* name;
    OperationState state;
    std::function<void(ListControlBase*)> edit;
    bool modified;
    bool undoneWithTheEdit; // the mark goes with the edit's undo
  };
  const Row rows[] = {
      {"append", Idle, [](ListControlBase* l) { l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E"); }, true, true},
      {"delete", Idle, [](ListControlBase* l) { l->DeleteItem(0); }, true, true},
      {"weight", Idle, [](ListControlBase* l) { l->SetWeight(0, 0, 0.5f); }, true, true},
      // Renames and the active entry are kept without an undo record.
      {"rename", Idle, [](ListControlBase* l) { l->SetName(0, L"Z"); }, true, false},
      {"active entry", Idle, [](ListControlBase* l) { l->SetActive(1); }, true, false},
      {"an entry's value", Idle,
       [](ListControlBase* l) {
         Point3 p(1.0f, 2.0f, 3.0f);
         l->GetSubCtrl(0)->SetValue(0, &p);
       },
       false, true},
      {"append while loading", Loading, [](ListControlBase* l) { l->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E"); },
       false, true},
      {"rename while loading", Loading, [](ListControlBase* l) { l->SetName(0, L"Z"); }, false, true},
  };
  const std::wstring source = SaveListSource("source.kvs", {L"A", L"B", L"C"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetAll();
    ASSERT_TRUE(LoadReference(NewHelper(source)));
    RefAnimListCtrl* record = RecordOf(Crate());
    ASSERT_NE(record, nullptr);
    theHold.ClearUndoBuffer();
    theHold.Begin();
    SetOperationState(row.state);
    row.edit(Crate());
    SetOperationState(Idle);
    theHold.Accept(L"edit");
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
    theHold.Undo();
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified && !row.undoneWithTheEdit);
    // What the record did not learn it cannot watch being redone.
    if (row.state != Idle) continue;
    theHold.Redo();
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
    EXPECT_EQ(record->GetTables().monitored.size(), static_cast<std::size_t>(Crate()->GetListCount()));
  }
}

// The record's tables through the scene file, with the reference kept in the
// scene and without: the edits come back with a reload after the reopen, and
// a kept reference goes on learning right after the reopen.
TEST_F(ListCtrlRecordTest, TheEditsComeBackAfterASaveAndReopen) {
  const std::wstring source = SaveListSource("source.kvs", {L"A", L"B", L"C"});
  for (const BOOL persist : {FALSE, TRUE}) {
    SCOPED_TRACE(persist ? "kept in the scene" : "not kept in the scene");
    ResetAll();
    KelvaronsHelper* helper = NewManualHelper(source);
    helper->pblock->SetValue(PB_PERSIST_REF, 0, persist);
    ASSERT_TRUE(LoadReference(helper));
    Crate()->SetName(0, L"X");
    Crate()->DeleteItem(1);
    Crate()->AppendItem(Linear(Point3(0.0f, 9.0f, 0.0f)), L"E");
    const std::wstring scene = PathOf("scene.kvs");
    GetCOREInterface()->SaveToFile(scene.c_str());
    ResetAll();
    GetCOREInterface()->LoadFromFile(scene.c_str());
    ASSERT_EQ(GetHelperList().Count(), 1);
    helper = GetHelperList()[0];
    if (persist) {
      ASSERT_NE(Crate(), nullptr);
      RefAnimListCtrl* record = RecordOf(Crate());
      ASSERT_NE(record, nullptr);
      const ListCtrlTables& t = record->GetTables();
      ASSERT_EQ(t.monitored.size(), 3u);
      EXPECT_EQ(t.monitored[2].addedIndex, 0);
      EXPECT_EQ(t.monitored[2].controller, Crate()->GetSubCtrl(2));
      Crate()->SetName(1, L"Y");
      EXPECT_EQ(t.renamed.size(), 2u);
      EXPECT_FALSE(record->TestFlag(RefAnim::Replaced));
    }
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(EntryNames(Crate()), persist ? (Names{L"X", L"Y", L"E"}) : (Names{L"X", L"C", L"E"}));
    EXPECT_EQ(ValueOf(Crate()->GetSubCtrl(2)), Point3(0.0f, 9.0f, 0.0f));
  }
}

// The active entry is picked again only where the reloaded list still has
// the picked entry at its place; otherwise the file's stays.
TEST_F(ListCtrlRecordTest, TheActiveEntryIsPickedOnlyWhereItsNameStillIs) {
  const std::wstring renamed = SaveListSource("renamed.kvs", {L"A", L"B", L"Z"});
  const std::wstring original = SaveListSource("original.kvs", {L"A", L"B", L"C"});
  for (const bool sourceRenamed : {false, true}) {
    SCOPED_TRACE(sourceRenamed ? "the picked entry renamed in the source" : "the same source");
    ResetAll();
    const std::wstring source = PathOf("source.kvs");
    ReplaceFile(original, source);
    KelvaronsHelper* helper = NewHelper(source);
    ASSERT_TRUE(LoadReference(helper));
    Crate()->SetActive(2);
    if (sourceRenamed) ReplaceFile(renamed, source);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Crate()->GetActive(), sourceRenamed ? 0 : 2);
  }
}

} // namespace

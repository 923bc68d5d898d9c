// Parameter edits kept as value records by the parameter block record: which
// edits are kept, how each value kind survives the scene file and is written
// into a freshly merged block, and undo of the records.
#include "host/support/ParamKindsObject.h"

#include "anim/DefaultControllers.h"
#include "anim/ListControl.h"
#include "entry/PluginEntry.h"
#include "handlers/objects/Pblock2Param.h"
#include "handlers/objects/RefAnimPblock2.h"
#include "params/PBBitmap.h"
#include "plugin/records/RefAnimTestObjects.h"
#include "plugin/support/RecordChunks.h"
#include "records/RecordFactory.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "undo/Hold.h"
#include "util/OperationState.h"
#include "util/ValueCompare.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Edits parameters of a ParamKindsObject and checks the value records that a RefAnimPblock2 keeps
// of them. Track attaches such a record to an object's block, and edits made after that appear as
// Pblock2Param entries in its overridden list. The tests save and load these entries, apply them
// to the block of another object standing in for a fresh merge, or step through them with theHold.
// The operation state, the scene and the undo buffer are global, so each test starts and ends by
// resetting them.
class ParamValueRecords : public ::testing::Test {
protected:
  void SetUp() override {
    // The test calls the plugin's entry point itself, before any record is made.
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    SetOperationState(Idle);
    GetCOREInterface()->ResetScene();
    theHold.ClearUndoBuffer();
    owner_ = new TestOwner;
  }
  void TearDown() override {
    // Undo steps act on the owner's records, so the buffer is emptied while the owner still
    // exists.
    theHold.ClearUndoBuffer();
    SetOperationState(Idle);
    owner_->DeleteThis();
    GetCOREInterface()->ResetScene();
  }

  // A fresh object in the scene, as a merge makes one.
  static ParamKindsObject* NewObject() {
    auto* object = new ParamKindsObject;
    GetCOREInterface()->CreateObjectNode(object);
    return object;
  }
  // A record of the given mode following the object's block.
  RefAnimPblock2* Track(ParamKindsObject* object, BYTE mode = 0) {
    owner_->SetTarget(object);
    auto* record = static_cast<RefAnimPblock2*>(owner_->Add(new RefAnimPblock2(mode)));
    // Recording starts here: the block is attached last, after the owner has its target and the
    // record its owner.
    record->SetAnim(object->Block());
    return record;
  }
  // Applies every kept value to block inside one hold; answers whether the
  // block changed (a write of an equal value records nothing).
  static bool ApplyAll(RefAnimPblock2* record, IParamBlock2* block) {
    // An accepted hold in which nothing was recorded adds no undo step, so a higher count means
    // that at least one value was really written.
    const int before = theHold.UndoCount();
    theHold.Begin();
    for (Pblock2Param* kept : record->OverriddenParamList()) kept->Apply(block);
    theHold.Accept(L"apply");
    return theHold.UndoCount() > before;
  }

  TestOwner* owner_ = nullptr;
};

Matrix3 Moved() {
  Matrix3 m;
  // Row 3 is the last row of a Matrix3 and holds the translation.
  m.SetRow(3, Point3(1.0f, 2.0f, 3.0f));
  return m;
}

TEST_F(ParamValueRecords, EveryValueKindIsKeptSavedAndWrittenBack) {
  struct Case {
    const char* name;
    // The number Kind() must answer. Several parameter types share one: float and angle are 4, int
    // and bool 3, colour and point3 1, string and file name 6.
    int kind;
    int tabIndex;
    std::function<void(IParamBlock2*)> edit;
    // Asked of the fresh block after the loaded record was applied, not of the block that was
    // edited.
    std::function<bool(IParamBlock2*)> holdsEdit;
    // What the file's block holds before the kept value is written.
    std::function<void(IParamBlock2*)> fileValue = [](IParamBlock2*) {};
  };
  // Declared before the cases because their lambdas hold it by reference. The bitmap check
  // compares bi and not the pointer, as the value has been through save and load.
  PBBitmap wood(BitmapInfo(L"wood.png", 64, 32));
  const Case cases[] = {
      {"float", 4, 0, [](IParamBlock2* b) { b->SetValue(kFloat, 0, 7.5f); },
       [](IParamBlock2* b) { return b->GetFloat(kFloat) == 7.5f; }},
      {"angle", 4, 0, [](IParamBlock2* b) { b->SetValue(kAngle, 0, 0.25f); },
       [](IParamBlock2* b) { return b->GetFloat(kAngle) == 0.25f; }},
      {"int", 3, 0, [](IParamBlock2* b) { b->SetValue(kInt, 0, 9); },
       [](IParamBlock2* b) { return b->GetInt(kInt) == 9; }},
      {"bool", 3, 0, [](IParamBlock2* b) { b->SetValue(kBool, 0, 1); },
       [](IParamBlock2* b) { return b->GetInt(kBool) == 1; }},
      {"colour", 1, 0, [](IParamBlock2* b) { b->SetValue(kColor, 0, Color(1.0f, 0.0f, 0.5f)); },
       [](IParamBlock2* b) { return b->GetColor(kColor) == Color(1.0f, 0.0f, 0.5f); }},
      {"point3", 1, 0, [](IParamBlock2* b) { b->SetValue(kPoint3, 0, Point3(1.0f, 2.0f, 3.0f)); },
       [](IParamBlock2* b) { return b->GetPoint3(kPoint3) == Point3(1.0f, 2.0f, 3.0f); }},
      {"point4", 2, 0, [](IParamBlock2* b) { b->SetValue(kPoint4, 0, Point4(1.0f, 2.0f, 3.0f, 4.0f)); },
       [](IParamBlock2* b) { return b->GetPoint4(kPoint4) == Point4(1.0f, 2.0f, 3.0f, 4.0f); }},
      {"point2", 9, 0, [](IParamBlock2* b) { b->SetValue(kPoint2, 0, Point2(5.0f, 6.0f)); },
       [](IParamBlock2* b) { return b->GetPoint2(kPoint2) == Point2(5.0f, 6.0f); }},
      {"matrix3", 5, 0, [](IParamBlock2* b) { b->SetValue(kMatrix, 0, Moved()); },
       [](IParamBlock2* b) { return EqualMatrices(b->GetMatrix3(kMatrix), Moved()); }},
      {"string", 6, 0, [](IParamBlock2* b) { b->SetValue(kString, 0, L"local"); },
       [](IParamBlock2* b) { return WStr(b->GetStr(kString)) == L"local"; }},
      {"file name", 6, 0, [](IParamBlock2* b) { b->SetValue(kFileName, 0, L"maps/wood.png"); },
       [](IParamBlock2* b) { return WStr(b->GetStr(kFileName)) == L"maps/wood.png"; }},
      {"bitmap", 7, 0, [&](IParamBlock2* b) { b->SetValue(kBitmap, 0, &wood); },
       [&](IParamBlock2* b) { return b->GetBitmap(kBitmap) && b->GetBitmap(kBitmap)->bi == wood.bi; }},
      // The user took the file's bitmap away: the reloaded entry is emptied.
      {"no bitmap", 7, 0,
       [&](IParamBlock2* b) {
         b->SetValue(kBitmap, 0, &wood);
         // Null is a kept value like any other and replaces the first edit in the same record, so
         // the list still counts one. The fresh block is given the bitmap beforehand; otherwise
         // the write would change nothing and ApplyAll would answer false.
         b->SetValue(kBitmap, 0, static_cast<PBBitmap*>(nullptr));
       },
       [](IParamBlock2* b) { return b->GetBitmap(kBitmap) == nullptr; },
       [&](IParamBlock2* b) { b->SetValue(kBitmap, 0, &wood); }},
      {"table entry", 4, 1, [](IParamBlock2* b) { b->SetValue(kFloatTab, 0, 4.0f, 1); },
       [](IParamBlock2* b) { return b->GetFloat(kFloatTab, 0, 1) == 4.0f && b->GetFloat(kFloatTab, 0, 0) == 0.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so the list holds this case's edit alone.
    RefAnimPblock2* record = Track(NewObject());
    c.edit(static_cast<IParamBlock2*>(record->GetAnim()));
    ASSERT_EQ(record->OverriddenParamList().Count(), 1);
    EXPECT_EQ(record->OverriddenParamList()[0]->Kind(), c.kind);
    EXPECT_EQ(record->OverriddenParamList()[0]->GetTabIndex(), c.tabIndex);
    EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

    // Saved with the scene and read back.
    auto* loaded = new RefAnimPblock2(0);
    // The loaded record has no owner and follows no block; it knows just what the chunks carried
    // and is deleted by hand at the end of the case.
    ASSERT_EQ(LoadChunks(*loaded, SavedChunks(*record)), IO_OK);
    ASSERT_EQ(loaded->OverriddenParamList().Count(), 1);
    EXPECT_EQ(loaded->OverriddenParamList()[0]->Kind(), c.kind);

    // Written into the block of a fresh merge of the file.
    IParamBlock2* fresh = NewObject()->Block();
    // Runs before ApplyAll reads its undo count, so this write is not mistaken for one made by the
    // record.
    c.fileValue(fresh);
    EXPECT_TRUE(ApplyAll(loaded, fresh));
    EXPECT_TRUE(c.holdsEdit(fresh));
    // A parameter ID of zero or more means that the record found its parameter in the fresh block;
    // one that cannot be matched ends up negative.
    EXPECT_GE(loaded->OverriddenParamList()[0]->GetParamID(), 0);
    loaded->DeleteThis();
  }
}

// A value record of a kind this build does not know.
class FutureKindParam : public Pblock2Param {
public:
  FutureKindParam() : Pblock2Param(L"f", kFloat, 0) {}
  int Kind() override { return 12; }
  IOResult SaveValue(ISave* isave) override {
    ULONG nb = 0;
    // Eight bytes that no known kind reads. Loading has to get past them to reach the record that
    // follows.
    const double value = 2.0;
    return isave->Write(&value, sizeof value, &nb);
  }
};

TEST_F(ParamValueRecords, AnUnknownKindLoadsAsARecordThatWritesNothing) {
  RefAnimPblock2* record = Track(NewObject());
  // Put into the list directly, since no edit of a block would produce this kind.
  record->OverriddenParamList().Append(new FutureKindParam);
  // A known kind behind the unknown one shows that loading goes on at the right place.
  record->OverriddenParamList().Append(MakeParamRecordByKind(4));
  auto* loaded = new RefAnimPblock2(0);
  ASSERT_EQ(LoadChunks(*loaded, SavedChunks(*record)), IO_OK);
  ASSERT_EQ(loaded->OverriddenParamList().Count(), 2);
  // Kind 12 comes back as kind 0 with its name intact; the list keeps its length and order.
  EXPECT_EQ(loaded->OverriddenParamList()[0]->Kind(), 0);
  EXPECT_EQ(loaded->OverriddenParamList()[0]->GetName(), WStr(L"f"));
  EXPECT_EQ(loaded->OverriddenParamList()[1]->Kind(), 4);
  loaded->DeleteThis();
}

TEST_F(ParamValueRecords, ApplyWritesOnlyWhatDiffersAndFindsParametersByName) {
  struct Case {
    const char* name;
    // The kept record and what the file's block is like.
    std::function<Pblock2Param*(IParamBlock2*)> kept;
    // What ApplyAll must answer. It is separate from staysValid: a value equal to the file's
    // writes nothing but stays valid, while a renamed parameter writes nothing and turns invalid.
    bool writes;
    bool staysValid;
    std::function<bool(IParamBlock2*)> after = [](IParamBlock2*) { return true; };
  };
  auto floatRecord = [](const MCHAR* name, ParamID id, float value) {
    // Captures by value, because the name, ID and value are gone by the time the returned function
    // runs. The file's block is passed in only to fit the signature.
    return [=](IParamBlock2* file) {
      // The value as the user left it, in the block the record was made for.
      IParamBlock2* edited = NewObject()->Block();
      edited->SetValue(id, 0, value);
      auto* record = new FloatParam(name, id, 0);
      // Reads the value by ID, so the name and the ID may disagree on purpose: "f" with kAngle
      // captures 3.0 from the angle, and Apply must then write it to the float.
      record->Capture(edited);
      (void)file;
      return static_cast<Pblock2Param*>(record);
    };
  };
  // A fresh block holds 1.0 in kFloat, so a kept 1.0 writes nothing and a kept 3.0 does.
  const Case cases[] = {
      {"equal to the file's", floatRecord(L"f", kFloat, 1.0f), false, true},
      {"differs from the file's", floatRecord(L"f", kFloat, 3.0f), true, true,
       [](IParamBlock2* b) { return b->GetFloat(kFloat) == 3.0f; }},
      // The file renumbered its parameters: the name decides.
      {"renumbered", floatRecord(L"f", kAngle, 3.0f), true, true,
       [](IParamBlock2* b) { return b->GetFloat(kFloat) == 3.0f && b->GetFloat(kAngle) == 0.0f; }},
      {"renamed in the file", floatRecord(L"gone", kFloat, 3.0f), false, false},
      {"now of another type", floatRecord(L"i", kInt, 3.0f), false, false},
      {"now read-only", floatRecord(L"ro", kReadOnly, 3.0f), false, false},
      {"animated by a list in the file",
       [&](IParamBlock2* file) {
         // Prepares the file's block first, then builds the record. A list controller in the file
         // is left alone and the record turns invalid.
         file->SetController(kAnimated, 0, static_cast<Control*>(NewFloatList()));
         return floatRecord(L"anim", kAnimated, 3.0f)(file);
       },
       false, false},
      {"keyed in the file",
       [&](IParamBlock2* file) {
         // Unlike a list, a plain float controller accepts the value: the controller stays and
         // reads 3.0 at time 0.
         file->SetController(kAnimated, 0, NewDefaultFloatController());
         return floatRecord(L"anim", kAnimated, 3.0f)(file);
       },
       true, true, [](IParamBlock2* b) { return b->GetController(kAnimated) && b->GetFloat(kAnimated, 0) == 3.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamKindsObject* file = NewObject();
    RefAnimPblock2* record = Track(NewObject());
    // The record is listed by hand, so it can carry names and IDs that an edit of this block would
    // not give it.
    record->OverriddenParamList().Append(c.kept(file->Block()));
    theHold.ClearUndoBuffer();
    EXPECT_EQ(ApplyAll(record, file->Block()), c.writes);
    // Must follow ApplyAll, as it is applying that looks the parameter up and settles whether the
    // record is valid.
    EXPECT_EQ(record->OverriddenParamList()[0]->GetParamID() >= 0, c.staysValid);
    EXPECT_EQ(record->OverriddenParamList().Count(), 1) << "an invalid record stays listed";
    EXPECT_TRUE(c.after(file->Block()));
  }
}

TEST_F(ParamValueRecords, EditsThatAreNotTheUsersValuesAreNeverKept) {
  struct Case {
    const char* name;
    std::function<void(IParamBlock2*)> edit;
  };
  const Case cases[] = {
      {"animated entry",
       [](IParamBlock2* b) {
         // The controller comes first, so the value set next goes to an animated entry. Neither
         // call may leave a record.
         b->SetController(kAnimated, 0, NewDefaultFloatController());
         b->SetValue(kAnimated, 0, 5.0f);
       }},
      {"read-only", [](IParamBlock2* b) { b->SetValue(kReadOnly, 0, 5.0f); }},
      {"no internal name", [](IParamBlock2* b) { b->SetValue(kUnnamed, 0, 5.0f); }},
      {"while loading",
       [](IParamBlock2* b) {
         // The state covers the single edit below and ends with the lambda; the same edit outside
         // it would be kept.
         OperationStateScope loading(Loading);
         b->SetValue(kFloat, 0, 5.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefAnimPblock2* record = Track(NewObject());
    c.edit(static_cast<IParamBlock2*>(record->GetAnim()));
    EXPECT_EQ(record->OverriddenParamList().Count(), 0);
  }
}

TEST_F(ParamValueRecords, UndoAndRedoTakeTheRecordOutAndBack) {
  RefAnimPblock2* record = Track(NewObject());
  auto* block = static_cast<IParamBlock2*>(record->GetAnim());
  // Answers -1 when the list is empty or its first entry is not a float record.
  auto kept = [&] {
    auto* value = dynamic_cast<FloatParam*>(record->OverriddenParamList().Count() ? record->OverriddenParamList()[0]
                                                                                  : nullptr);
    return value ? value->GetValue() : -1.0f;
  };
  theHold.Begin();
  block->SetValue(kFloat, 0, 2.0f);
  theHold.Accept(L"first");
  theHold.Begin();
  block->SetValue(kFloat, 0, 3.0f);
  theHold.Accept(L"second");
  // Both edits hit the same parameter, so they share one record although they are two undo steps.
  ASSERT_EQ(record->OverriddenParamList().Count(), 1);
  EXPECT_EQ(kept(), 3.0f);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(kept(), 2.0f) << "the undone block's value is captured again";
  // Undoing the first edit removes the record itself, and with the list empty the Modified flag
  // goes too.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record->OverriddenParamList().Count(), 0);
  EXPECT_FALSE(record->TestFlag(RefAnim::Modified));
  // Redoes the first edit alone, so the value is 2 and not 3.
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(kept(), 2.0f);
  EXPECT_TRUE(record->TestFlag(RefAnim::Modified));

  // A cancelled edit: the record it added goes with it (the sanitizers see
  // a leak otherwise), and a new undo step drops the redo copies.
  theHold.Begin();
  block->SetValue(kInt, 0, 8);
  ASSERT_EQ(record->OverriddenParamList().Count(), 2);
  // Takes back the int record and leaves the float record of the earlier step, hence one entry.
  theHold.Cancel();
  EXPECT_EQ(record->OverriddenParamList().Count(), 1);
  // This undoes the first edit again and empties the list, so the one entry counted at the end is
  // the string's, not the float's.
  ASSERT_TRUE(theHold.Undo());
  theHold.Begin();
  block->SetValue(kString, 0, L"other");
  theHold.Accept(L"third");
  EXPECT_EQ(record->OverriddenParamList().Count(), 1);
}

TEST_F(ParamValueRecords, TableResizesFollowTheRecordsMode) {
  // 0: the block is given up to its parent; 1: the count and every entry
  // are kept; 2: only the edited entry is.
  struct Case {
    BYTE mode;
    int tabs;
    // Counted after both the resize and the edit of entry 2.
    int params;
    bool tracksBlock;
  };
  // With the table set to 3 entries, mode 1 keeps one count record and entries 0, 1 and 2; the
  // edit of entry 2 adds no fourth. Mode 2 keeps entry 2 alone, and mode 0 keeps nothing.
  const Case cases[] = {{0, 0, 0, false}, {1, 1, 3, true}, {2, 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto* object = new ParamKindsObject;
    INode* node = GetCOREInterface()->CreateObjectNode(object);
    owner_->SetTarget(node);
    auto* record = static_cast<RefAnimPblock2*>(owner_->Add(new RefAnimPblock2(c.mode)));
    // The target is the node here, so the record also needs its path from there to the block, by
    // name and by number. Both are set before the block is attached and resized.
    record->SetPath(PathNames{WStr(L"BO"), WStr(L"KindsParameters")});
    record->SetPathByNumber(PathNumbers{4, 2}, FALSE);
    record->SetAnim(object->Block());
    // The owner is shared by all the cases, so what matters is how much this list grows, not its
    // length.
    const std::size_t reattached = owner_->addedForPath.size();

    object->Block()->SetCount(kFloatTab, 3);
    object->Block()->SetValue(kFloatTab, 0, 6.0f, 2);
    EXPECT_EQ(record->OverriddenTabList().Count(), c.tabs);
    EXPECT_EQ(record->OverriddenParamList().Count(), c.params);
    EXPECT_EQ(record->GetAnim() != nullptr, c.tracksBlock);
    // Mode 0 asks the owner for one record on a path in place of its own; the other modes ask for
    // none.
    EXPECT_EQ(owner_->addedForPath.size() - reattached, c.tracksBlock ? 0u : 1u);
    if (c.mode == 1) {
      // The count comes back before the entries' values.
      IParamBlock2* fresh = NewObject()->Block();
      // Restores the count of 3 first, because the value kept for index 2 needs that entry to
      // exist.
      record->OverriddenTabList()[0]->Apply(fresh);
      for (Pblock2Param* kept : record->OverriddenParamList()) kept->Apply(fresh);
      EXPECT_EQ(fresh->Count(kFloatTab), 3);
      EXPECT_EQ(fresh->GetFloat(kFloatTab, 0, 2), 6.0f);
    }
  }
}

TEST_F(ParamValueRecords, OnlyTheHoldingKindReappliesInsideAnOverrideHoldAndCopiesKeepTheirKind) {
  // Each code makes a RefAnimPblock2, but 0x30036 is the one that opens a hold of its own.
  for (const int code : {0x30036, 0x230004, 0x230029, 0x23002A}) {
    SCOPED_TRACE(code);
    auto* object = new ParamKindsObject;
    owner_->SetTarget(GetCOREInterface()->CreateObjectNode(object));
    auto* record = static_cast<RefAnimPblock2*>(owner_->Add(CreateRefAnim(code)));
    record->SetPath(PathNames{WStr(L"BO"), WStr(L"KindsParameters")});
    record->SetPathByNumber(PathNumbers{4, 2}, FALSE);
    record->SetAnim(object->Block());
    object->Block()->SetValue(kFloat, 0, 6.0f);

    // A copy answers the code it was made for, also after a reset re-makes it.
    DefaultRemapDir remap;
    auto* copy = static_cast<RefAnim*>(remap.CloneRef(record));
    EXPECT_EQ(copy->KindCode(), code);
    copy->DeleteThis();

    auto* fresh = new ParamKindsObject;
    INode* freshNode = GetCOREInterface()->CreateObjectNode(fresh);
    // Leaves the buffer empty, so the count below shows what Override adds and nothing from the
    // setup.
    theHold.ClearUndoBuffer();
    {
      // While loading, writes into a block are not taken for user edits, so the record does not
      // record its own work.
      OperationStateScope loading(Loading);
      // Gets the node and not the block; the record has to find the fresh block itself and ends up
      // following it.
      record->Override(freshNode);
    }
    EXPECT_EQ(fresh->Block()->GetFloat(kFloat), 6.0f);
    EXPECT_EQ(record->GetAnim(), fresh->Block());
    // The value is written for every code, yet just the holding kind leaves an undo step.
    EXPECT_EQ(theHold.UndoCount(), code == 0x30036 ? 1 : 0);
    if (code == 0x30036) {
      EXPECT_EQ(theHold.UndoName(), WStr(L"Override"));
    }

    // Inside an open hold the record opens none of its own.
    fresh = new ParamKindsObject;
    freshNode = GetCOREInterface()->CreateObjectNode(fresh);
    theHold.Begin();
    {
      OperationStateScope loading(Loading);
      record->Override(freshNode);
    }
    // Level 1 is the test's own hold: Override must neither leave a second one open nor close this
    // one.
    EXPECT_EQ(theHold.NestingLevel(), 1);
    theHold.Accept(L"reload");
    // The name shows that the write was recorded in the test's hold, whatever the code, and not in
    // a separate "Override" step.
    EXPECT_EQ(theHold.UndoName(), WStr(L"reload"));
  }
}

} // namespace

// Records of the older parameter block and of custom attributes across a
// reload: the object is merged again from its file (changed or not), the
// node record moves to the fresh copy and re-applies what the user did.
#include "plugin/records/RefBaseFixture.h"

#include "handlers/objects/RefAnimCA.h"
#include "handlers/objects/RefAnimPblock.h"
#include "handlers/objects/RefAnimPblock2.h"
#include "host/support/ParamKindsObject.h"
#include "objects/CustAttrib.h"
#include "objects/DefinedDataAttrib.h"
#include "objects/ExtraDataAttrib.h"
#include "objects/ICustAttribContainer.h"
#include "objects/PointHelper.h"
#include "objects/TableDataAttrib.h"
#include "scene/DummyObject.h"

#include <functional>

namespace {

// Takes a node through a write, merge, edit and reload cycle, and checks that the user's edits
// survive on the fresh copy. WriteFile saves a built scene, Reference merges it and hangs a
// RefBase record on the named node, the test edits that node, and Reload merges again and moves
// the record over. WriteFile empties the scene, so it has to run before Reference. Object and
// block pointers taken before Reload belong to the old copy, which Reload deletes.
class ParamRecordsReload : public RefBaseFixture {
protected:
  // A file holding what build makes; the scene is empty again afterwards.
  std::wstring WriteFile(const char* name, const std::function<void()>& build) {
    // Without this first reset the file would also hold whatever an earlier case left in the
    // scene.
    GetCOREInterface()->ResetScene();
    build();
    const std::wstring file = (dir_ / name).wstring();
    GetCOREInterface()->SaveToFile(file.c_str());
    GetCOREInterface()->ResetScene();
    return file;
  }
  // The file's node as merged, with its record.
  RefBase* Reference(const std::wstring& file, const MCHAR* name) {
    GetCOREInterface()->LoadFromFile(file.c_str());
    auto* record = KeepRecord(new RefBase);
    // The node must be set before the rebuild, which makes the per-object records from it;
    // RecordOf finds nothing until then.
    record->ReplaceReference(0, Node(name));
    record->RebuildTreeAndRefAnims();
    return record;
  }
  // A reload from file: collect, merge again, move the record over, let the
  // old copy go.
  static INode* Reload(RefBase* record, const std::wstring& file, const MCHAR* name) {
    // Taken before the merge, because afterwards two nodes bear the same name and this pointer is
    // what tells them apart.
    auto* old = static_cast<INode*>(record->GetTarget());
    {
      // The inner block ends this state right after Collect, before the loading state begins.
      OperationStateScope unloading(Unloading);
      record->Collect();
    }
    // Lasts to the end of the function, so the merge, the record's move and the deletion of the
    // old node all run as loading and not as user edits.
    OperationStateScope loading(Loading);
    GetCOREInterface()->MergeFromFile(file.c_str());
    INode* fresh = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      if (n != old && WStr(n->GetName()) == name) fresh = n;
      return true;
    });
    // The old node is deleted after the record has moved off it. If the merge brought no node of
    // that name, the record is not moved, the old node still goes and the caller gets nullptr.
    if (fresh) record->Update(fresh);
    GetCOREInterface()->DeleteNode(old);
    return fresh;
  }
  static Animatable* BaseOf(INode* node) { return node ? node->GetObjectRef()->FindBaseObject() : nullptr; }
  // Needs a node: BaseOf answers nullptr for a null one, and the result is used here without a
  // check.
  static ICustAttribContainer* Attributes(INode* node) { return BaseOf(node)->GetCustAttribContainer(); }
  template <class T>
  static T* RecordOf(RefBase* record) {
    // A null entry in the list is passed over, since dynamic_cast of a null pointer gives null.
    for (RefAnim* r : record->GetRefAnims())
      if (auto* kind = dynamic_cast<T*>(r)) return kind;
    return nullptr;
  }
  static void AddAttribute(INode* node, CustAttrib* attribute) {
    // An object without attributes may have no container yet, so one is allocated before it is
    // fetched.
    BaseOf(node)->AllocCustAttribContainer();
    BaseOf(node)->GetCustAttribContainer()->AppendCustAttrib(attribute);
  }
};

TEST_F(ParamRecordsReload, OlderBlockEditsAreUndoableAndWrittenIntoTheReloadedBlock) {
  const std::wstring file = WriteFile("dummy.kvs", [] {
    GetCOREInterface()->CreateObjectNode(new DummyObject)->SetName(L"H");
  });
  RefBase* record = Reference(file, L"H");
  IParamBlock* block = static_cast<DummyObject*>(BaseOf(Node(L"H")))->GetBlock();
  auto* kept = RecordOf<RefAnimPblock>(record);
  ASSERT_NE(kept, nullptr);
  // Answers -1 when the block record has no entry for the length; the edits use 2 and 3, so the
  // two cannot be confused.
  auto length = [&] {
    PblockParam* entry = kept->FindEntry(DummyObject::kLength);
    return entry ? entry->value[0] : -1.0f;
  };

  // Two holds make two undo steps on one entry: undoing goes from 3 to 2, then to no entry at all,
  // and one redo brings back 2.
  for (float value : {2.0f, 3.0f}) {
    theHold.Begin();
    block->SetValue(DummyObject::kLength, 0, value);
    theHold.Accept(L"edit");
  }
  EXPECT_EQ(length(), 3.0f);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(length(), 2.0f);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(length(), -1.0f);
  EXPECT_FALSE(kept->TestFlag(RefAnim::Modified));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(length(), 2.0f);

  // Made outside any hold, and an integer parameter: its entry keeps the 1 as the float 1.0.
  block->SetValue(DummyObject::kEnabled, 0, 1);
  ASSERT_NE(kept->FindEntry(DummyObject::kEnabled), nullptr);
  EXPECT_EQ(kept->FindEntry(DummyObject::kEnabled)->value[0], 1.0f);

  INode* fresh = Reload(record, file, L"H");
  ASSERT_NE(fresh, nullptr);
  IParamBlock* reloaded = static_cast<DummyObject*>(BaseOf(fresh))->GetBlock();
  // The file was written before the edits, so the length of 2 left by the redo has to come from
  // the record.
  EXPECT_EQ(reloaded->GetFloat(DummyObject::kLength), 2.0f);
  EXPECT_EQ(reloaded->GetInt(DummyObject::kEnabled), 1);
  EXPECT_EQ(kept->GetAnim(), reloaded);
}

TEST_F(ParamRecordsReload, CustomAttributesAddedDeletedOrRedefinedLocallyStaySo) {
  struct Case {
    const char* name;
    std::function<void()> file;
    // The source as it is at the reload.
    std::function<void()> changedFile;
    // Runs on the first merged node, between Reference and Reload.
    std::function<void(INode*)> edit;
    std::function<void(INode*, RefBase*)> check;
  };
  auto plain = [] { GetCOREInterface()->CreateObjectNode(new PointHelper)->SetName(L"Q"); };
  auto withExtra = [] {
    INode* q = GetCOREInterface()->CreateObjectNode(new PointHelper);
    q->SetName(L"Q");
    AddAttribute(q, new ExtraDataAttrib);
  };
  const Case cases[] = {
      {"added on an object without attributes", plain, plain,
       [](INode* q) { AddAttribute(q, new DefinedDataAttrib); },
       [](INode* fresh, RefBase*) {
         ASSERT_NE(Attributes(fresh), nullptr);
         ASSERT_EQ(Attributes(fresh)->GetNumCustAttribs(), 1);
         EXPECT_EQ(Attributes(fresh)->GetCustAttrib(0)->ClassID(), DEFINED_DATA_ATTRIB_CLASS_ID);
       }},
      // The file puts another attribute in front of the deleted one: the
      // one the user deleted goes, the file's new one stays.
      {"deleted while the file inserts one in front", withExtra,
       [] {
         INode* q = GetCOREInterface()->CreateObjectNode(new PointHelper);
         q->SetName(L"Q");
         // The user deletes index 0 of the old list, which is the extra-data attribute. Here that
         // index holds the table attribute, so repeating the deletion by position would take the
         // wrong one.
         AddAttribute(q, new TableDataAttrib);
         AddAttribute(q, new ExtraDataAttrib);
       },
       [](INode* q) { Attributes(q)->RemoveCustAttrib(0); },
       [](INode* fresh, RefBase*) {
         ASSERT_EQ(Attributes(fresh)->GetNumCustAttribs(), 1);
         EXPECT_EQ(Attributes(fresh)->GetCustAttrib(0)->ClassID(), TABLE_DATA_ATTRIB_CLASS_ID);
       }},
      {"redefined",
       [] {
         INode* q = GetCOREInterface()->CreateObjectNode(new PointHelper);
         q->SetName(L"Q");
         AddAttribute(q, new DefinedDataAttrib);
       },
       nullptr, [](INode*) { DefinedDataAttrib::Redefine(); },
       [](INode* fresh, RefBase* record) {
         auto* kept = RecordOf<RefAnimCA>(record);
         ASSERT_NE(kept, nullptr);
         EXPECT_TRUE(kept->TestFlag(RefAnim::Modified));
         ASSERT_EQ(Attributes(fresh)->GetNumCustAttribs(), 1);
         // Compares pointers, not classes: the fresh object must hold the very attribute the
         // record follows, not the copy merged from the file.
         EXPECT_EQ(Attributes(fresh)->GetCustAttrib(0), kept->GetAnim()) << "the local attribute takes the place";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring file = WriteFile("source.kvs", c.file);
    // Both files are written before the node is merged, because WriteFile clears the scene. A case
    // without a changed file reloads the first one.
    const std::wstring changed = c.changedFile ? WriteFile("changed.kvs", c.changedFile) : file;
    RefBase* record = Reference(file, L"Q");
    c.edit(Node(L"Q"));
    INode* fresh = Reload(record, changed, L"Q");
    ASSERT_NE(fresh, nullptr);
    c.check(fresh, record);
    SetOperationState(Idle);
  }
}

TEST_F(ParamRecordsReload, ABlockThatGivesItselfUpLeavesItsObjectModifiedAsAWhole) {
  const std::wstring file = WriteFile("kinds.kvs", [] {
    GetCOREInterface()->CreateObjectNode(new ParamKindsObject)->SetName(L"K");
  });
  RefBase* record = Reference(file, L"K");
  auto* object = static_cast<ParamKindsObject*>(BaseOf(Node(L"K")));
  ASSERT_NE(RecordOf<RefAnimPblock2>(record), nullptr);

  // A table's count changes on an object whose block record has mode 0.
  object->Block()->SetCount(kFloatTab, 3);
  object->Block()->SetValue(kFloatTab, 0, 6.0f, 2);
  RefAnim* whole = nullptr;
  // Looks for the record by the object it follows, as it is the parent that takes over when the
  // block's own record gives up.
  for (RefAnim* r : record->GetRefAnims())
    if (r && r->GetAnim() == object) whole = r;
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->TestFlag(RefAnim::Modified));
  // No record may still follow the block; null entries in the list are allowed.
  for (RefAnim* r : record->GetRefAnims()) EXPECT_FALSE(r && r->GetAnim() == object->Block());
}

} // namespace

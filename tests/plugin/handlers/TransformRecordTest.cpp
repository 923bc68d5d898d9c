// The transform controller record on a merged node's position/rotation/scale
// controller: what marks it (the controller's own changes, not the
// sub-controllers' relayed ones) and how a Modified record comes back after
// the file is merged again.
#include "plugin/records/RefBaseFixture.h"

#include "anim/KeyControl.h"
#include "anim/PRSControl.h"
#include "handlers/objects/RefAnimPRS.h"
#include "objects/BoxObject.h"

#include <functional>

namespace {

// Saves a box node to a file, merges it back, and builds a node record whose tree supplies the
// transform record at path TM. The tests then edit the controller or flag the record, and check
// the mark through undo and redo, or delete the node, merge the file again and run Override. Two
// outcomes are set side by side: a Modified record keeps its controller but takes the reloaded
// parts, while a Replaced one keeps its own parts too. Merging and Override run in the Loading
// state, which each test or helper sets and puts back to Idle itself.
class MergedNodeRecord : public RefBase {
public:
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
};

class TransformRecord : public RefBaseFixture {
protected:
  std::wstring WriteSource() {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(L"Crate");
    const std::wstring file = (dir_ / "source.kvs").wstring();
    GetCOREInterface()->SaveToFile(file.c_str());
    // The scene is emptied after saving, so a node named Crate found later can only come from the
    // merge.
    GetCOREInterface()->ResetScene();
    return file;
  }
  static INode* Merge(const std::wstring& file) {
    SetOperationState(Loading);
    GetCOREInterface()->MergeFromFile(file.c_str());
    SetOperationState(Idle);
    return Node(L"Crate");
  }
  RefBase* MakeNodeRecord(INode* node) {
    RefBase* record = KeepRecord(new MergedNodeRecord);
    record->ReplaceReference(0, node);
    // The node must be referenced before the rebuild, since the tree and its records are made from
    // what the record refers to.
    record->RebuildTreeAndRefAnims();
    return record;
  }
  // Returns the first record whose whole path matches. Empty slots in the list are skipped, and no
  // match gives null.
  static RefAnim* RecordAt(RefBase* owner, std::initializer_list<const wchar_t*> path) {
    for (RefAnim* r : owner->GetRefAnims())
      if (r && r->GetPath() == Names(path)) return r;
    return nullptr;
  }
  static void Move(Control* prs, Point3 p) {
    // The value is set on the position controller itself, so the transform controller hears of it
    // only as a relayed change.
    Control* position = prs->GetPositionController();
    position->SetValue(0, &p);
  }
};

struct DetectionRow {
  const char* what;
  // Holds only while the edit runs; the test puts the state back to Idle before the hold is
  // accepted.
  OperationState state;
  std::function<void(Control* prs)> edit;
  bool modified;
};

TEST_F(TransformRecord, OnlyTheControllersOwnChangesMarkIt) {
  // Value edits and controller swaps both appear in the Idle and the Loading state, so the rows
  // show that the kind of change decides the mark, not the state.
  const DetectionRow rows[] = {
      {"a sub-controller's value edit, relayed", Idle, [](Control* prs) { Move(prs, Point3(1.0f, 2.0f, 3.0f)); }, false},
      {"a new position controller", Idle, [](Control* prs) { prs->SetPositionController(NewLinearPosition()); },
       true},
      {"a value edit, then a new rotation controller", Idle,
       [](Control* prs) {
         // The first edit must leave the record unmarked without keeping the second one from
         // marking it.
         Move(prs, Point3(1.0f, 2.0f, 3.0f));
         prs->SetRotationController(NewLinearRotation());
       },
       true},
      {"a new scale controller while loading", Loading,
       [](Control* prs) { prs->SetScaleController(NewLinearScale()); }, true},
      {"a value edit while loading", Loading, [](Control* prs) { Move(prs, Point3(4.0f, 5.0f, 6.0f)); }, false},
  };
  const std::wstring file = WriteSource();
  for (const DetectionRow& row : rows) {
    SCOPED_TRACE(row.what);
    INode* merged = Merge(file);
    ASSERT_NE(merged, nullptr);
    RefAnim* record = RecordAt(MakeNodeRecord(merged), {L"TM"});
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->ClassID(), RefAnimPRS::kClassID);
    Control* prs = merged->GetTMController();
    // The record refers to the parts as well as to the controller, and these references must
    // already match before any edit.
    EXPECT_EQ(record->GetReference(RefAnimPRS::kRotationRef), prs->GetRotationController());

    theHold.Begin();
    SetOperationState(row.state);
    row.edit(prs);
    SetOperationState(Idle);
    theHold.Accept(L"edit");
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
    // The mark is one undo step with the edit; undoing it is no edit either.
    theHold.Undo();
    EXPECT_EQ(record->TestFlag(RefAnim::Modified), 0);
    theHold.Redo();
    EXPECT_EQ(record->TestFlag(RefAnim::Modified) != 0, row.modified);
    GetCOREInterface()->ResetScene();
    // Without this, the next row's Undo could reach back to an edit of a scene that is gone.
    theHold.ClearUndoBuffer();
  }
}

TEST_F(TransformRecord, AModifiedRecordKeepsItsControllerHoldingTheReloadedParts) {
  const std::wstring file = WriteSource();
  INode* merged = Merge(file);
  RefBase* nodeRecord = MakeNodeRecord(merged);
  RefAnim* record = RecordAt(nodeRecord, {L"TM"});
  ASSERT_NE(record, nullptr);
  Control* local = merged->GetTMController();
  // Swapping a part in the Idle state marks the record. The twin is made only afterwards, so it
  // has not seen this message.
  local->SetPositionController(NewLinearPosition());
  ASSERT_TRUE(record->TestFlag(RefAnim::Modified));
  // Another record of the same controller, unmarked.
  auto* twin = new RefAnim;
  auto* twinHolder = new RefHolder(1);
  twinHolder->ReplaceReference(0, twin);
  twin->SetAnim(local);

  // Unload: the merged node goes; the kept controllers stay with the records.
  GetCOREInterface()->DeleteNode(merged);
  // The steps of Merge are written out here because it returns to Idle, while Override has to run
  // with the state still Loading.
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(file.c_str());
  INode* fresh = Node(L"Crate");
  ASSERT_NE(fresh, nullptr);
  Control* reloaded = fresh->GetTMController();
  // The parts are noted before Override, because afterwards the fresh node no longer has the
  // reloaded controller to ask.
  Control* parts[3] = {reloaded->GetPositionController(), reloaded->GetRotationController(),
                       reloaded->GetScaleController()};
  record->Override(fresh);
  SetOperationState(Idle);

  EXPECT_EQ(fresh->GetTMController(), local);
  EXPECT_EQ(record->GetAnim(), local);
  // The linear position controller set earlier is given up for the file's one: what survives is
  // the transform controller, not its parts.
  EXPECT_EQ(local->GetPositionController(), parts[0]);
  EXPECT_EQ(local->GetRotationController(), parts[1]);
  EXPECT_EQ(local->GetScaleController(), parts[2]);
  EXPECT_EQ(record->GetReference(RefAnimPRS::kPositionRef), parts[0]);
  // Only the first record was overridden, yet the other record of the same controller must end up
  // marked too.
  EXPECT_TRUE(twin->TestFlag(RefAnim::Modified));
  twinHolder->DeleteThis();
}

TEST_F(TransformRecord, AReplacedRecordPutsItsControllerBackWhole) {
  const std::wstring file = WriteSource();
  INode* merged = Merge(file);
  RefAnim* record = RecordAt(MakeNodeRecord(merged), {L"TM"});
  ASSERT_NE(record, nullptr);
  Control* local = merged->GetTMController();
  Control* localPosition = local->GetPositionController();
  // The flag is set directly and no edit is made, so this is the Replaced case without a Modified
  // mark.
  record->SetFlag(RefAnim::Replaced, TRUE, FALSE);

  GetCOREInterface()->DeleteNode(merged);
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(file.c_str());
  INode* fresh = Node(L"Crate");
  ASSERT_NE(fresh, nullptr);
  // The merge must have brought a controller of its own, or the check after Override would hold
  // without anything being put back.
  ASSERT_NE(fresh->GetTMController(), local);
  record->Override(fresh);
  SetOperationState(Idle);
  EXPECT_EQ(fresh->GetTMController(), local);
  // Unlike the Modified case, the position part is the one the controller had before the node was
  // deleted, not the reloaded one.
  EXPECT_EQ(local->GetPositionController(), localPosition);
}

} // namespace

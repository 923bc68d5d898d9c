// A scene-object record across a reload: the object is merged again from its
// file, the record is re-targeted to the fresh copy (Update) and re-applies
// what was changed locally, while what was not changed follows the file.
#include "RefBaseFixture.h"

#include "anim/PRSControl.h"
#include "objects/BendModifier.h"
#include "objects/BoxObject.h"
#include "objects/IDerivedObject.h"
#include "records/RefSubAnim.h"

#include <gmock/gmock.h>

namespace {

class RefBaseReloadTest : public RefBaseFixture {
protected:
  // The referenced file: a box with a bend, on a transform made of position,
  // rotation and scale controllers, written to disk.
  std::wstring WriteSource() {
    INode* node = GetCOREInterface()->CreateObjectNode(new BoxObject);
    node->SetName(L"Crate");
    node->SetTMController(new PRSControl);
    auto* bend = new BendModifier;
    GetCOREInterface()->AddModifier(*node, *bend);
    const std::wstring file = (dir_ / "source.kvs").wstring();
    GetCOREInterface()->SaveToFile(file.c_str());
    return file;
  }
  // Merges the file again, as a reload does, and answers the fresh node.
  static INode* MergeAgain(const std::wstring& file, INode* old) {
    GetCOREInterface()->MergeFromFile(file.c_str());
    INode* fresh = nullptr;
    GetCOREInterface()->EnumerateNodes([&](INode* n) {
      if (n != old && WStr(n->GetName()) == L"Crate") fresh = n;
      return true;
    });
    return fresh;
  }
  static Modifier* TopModifier(INode* node) {
    auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
    return derived && derived->NumModifiers() > 0 ? derived->GetModifier(0) : nullptr;
  }
  static Point3 Position(INode* node, TimeValue t = 0) {
    Point3 p;
    Interval valid = FOREVER;
    node->GetTMController()->GetPositionController()->GetValue(t, &p, valid);
    return p;
  }
};

TEST_F(RefBaseReloadTest, UpdateReappliesLocalEditsOntoTheFreshCopyFromTheFile) {
  const std::wstring file = WriteSource();
  INode* merged = Node(L"Crate");
  auto* record = KeepRecord(new RefBase);
  record->ReplaceReference(0, merged);
  record->RebuildTreeAndRefAnims();
  Control* position = merged->GetTMController()->GetPositionController();
  Modifier* bend = TopModifier(merged);
  ASSERT_NE(bend, nullptr);

  // The user moves the object: its position controller is edited locally.
  Point3 moved(5.0f, 6.0f, 7.0f);
  position->SetValue(0, &moved);
  RefAnim* positionRecord = nullptr;
  for (RefAnim* r : record->GetRefAnims())
    if (r && r->GetAnim() == position) positionRecord = r;
  ASSERT_NE(positionRecord, nullptr);
  EXPECT_EQ(positionRecord->GetFlags(), RefAnim::Modified);

  // Reload: the file is merged again and the record moves to the fresh node.
  SetOperationState(Loading);
  INode* fresh = MergeAgain(file, merged);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(Position(fresh).x, 5.0f) << "the file still has the old position";
  record->Update(fresh);
  SetOperationState(Idle);

  EXPECT_EQ(record->GetTarget(), fresh);
  EXPECT_EQ(FindRefBase(fresh), record);
  EXPECT_EQ(FindRefBase(merged), nullptr);
  EXPECT_EQ(fresh->GetTMController()->GetPositionController(), position) << "the edited controller is re-applied";
  EXPECT_EQ(Position(fresh).x, 5.0f);
  EXPECT_EQ(Position(fresh).z, 7.0f);
  Modifier* freshBend = TopModifier(fresh);
  EXPECT_NE(freshBend, nullptr);
  EXPECT_NE(freshBend, bend) << "what was not edited follows the file";
  ASSERT_NE(record->GetSubAnimTree(), nullptr);
  EXPECT_EQ(record->GetSubAnimTree()->GetAnim(), fresh);
  // The unchanged parts of the fresh object got records of their own again.
  bool bendTracked = false;
  for (RefAnim* r : record->GetRefAnims()) bendTracked |= r && r->GetAnim() == freshBend;
  EXPECT_TRUE(bendTracked);

  // The old copy goes, as an unload deletes it: the record keeps its edit.
  GetCOREInterface()->DeleteNode(merged);
  EXPECT_EQ(positionRecord->GetAnim(), position);
  EXPECT_EQ(Position(fresh).y, 6.0f);
}

} // namespace

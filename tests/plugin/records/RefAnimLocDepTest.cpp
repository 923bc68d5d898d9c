// The local-dependency kind through the whole walk: a node record made for a
// merged point helper gets one, learns before an unload that a local object
// uses the helper, and after the file is merged again binds the fresh helper
// and takes the local object along.
#include "RefBaseFixture.h"

#include "handlers/rigs/RefAnimLocDep.h"
#include "objects/BoxObject.h"
#include "objects/PointHelper.h"

namespace {

// The scene-object record of a merged node, as the local-dependency test
// knows it (by its Class_ID), with nothing but the base record's behaviour.
class MergedNodeRecord : public RefBase {
public:
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
};

class RefAnimLocDepWalk : public RefBaseFixture {
protected:
  // A source file with one point helper named "Dummy"; the scene is emptied
  // again afterwards.
  std::wstring WriteSource() {
    INode* node = GetCOREInterface()->CreateObjectNode(new PointHelper);
    node->SetName(L"Dummy");
    const std::wstring file = (dir_ / "source.kvs").wstring();
    GetCOREInterface()->SaveToFile(file.c_str());
    GetCOREInterface()->ResetScene();
    return file;
  }
  // Merges the file as a load does and answers the merged node.
  static INode* Merge(const std::wstring& file) {
    SetOperationState(Loading);
    GetCOREInterface()->MergeFromFile(file.c_str());
    SetOperationState(Idle);
    return Node(L"Dummy");
  }
  // A node record for node, with its records made by the walk.
  RefBase* MakeNodeRecord(INode* node) {
    RefBase* record = KeepRecord(new MergedNodeRecord);
    record->ReplaceReference(0, node);
    record->RebuildTreeAndRefAnims();
    return record;
  }
  static RefAnim* LocDepRecordOf(RefBase* owner) {
    for (RefAnim* r : owner->GetRefAnims())
      if (r && r->KindCode() == RefAnimLocDep::kKindCode) return r;
    return nullptr;
  }
};

TEST_F(RefAnimLocDepWalk, LocalUserFollowsTheHelperThroughAReload) {
  const std::wstring file = WriteSource();
  INode* merged = Merge(file);
  ASSERT_NE(merged, nullptr);
  RefBase* nodeRecord = MakeNodeRecord(merged);
  RefAnim* record = LocDepRecordOf(nodeRecord);
  ASSERT_NE(record, nullptr) << "the walk made no local-dependency record for the helper";
  Object* helper = merged->GetObjectRef();
  EXPECT_EQ(record->ClassID(), Class_ID(0xC, 0));
  EXPECT_EQ(record->GetAnim(), helper);
  EXPECT_EQ(record->GetPath(), Names({L"BO"}));
  EXPECT_EQ(record->GetPathByNumber(), Numbers({4}));
  EXPECT_FALSE(record->GetForceApply());

  // Edits never mark it.
  auto* point = dynamic_cast<PointHelper*>(helper);
  ASSERT_NE(point, nullptr);
  point->GetParamBlock(0)->SetValue(PointHelper::kSize, 0, 50.0f);
  EXPECT_EQ(record->GetFlags(), 0);

  // A local object uses the merged helper; the collect before an unload
  // notices it (the merged node itself does not count).
  auto* user = new RefHolder(1);
  user->ReplaceReference(0, helper);
  INode* local = GetCOREInterface()->CreateObjectNode(user);
  local->SetName(L"LocalUser");
  SetOperationState(Unloading);
  nodeRecord->Collect();
  SetOperationState(Idle);
  EXPECT_EQ(record->GetFlags(), RefAnim::LocDep);

  // Unload: the merged node goes; the helper stays for the local user.
  const AnimHandle oldHelper = Animatable::GetHandleByAnim(helper);
  GetCOREInterface()->DeleteNode(merged);
  ASSERT_TRUE(Alive(oldHelper));

  // Reload: the record binds the fresh helper and the local user follows.
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(file.c_str());
  INode* fresh = Node(L"Dummy");
  ASSERT_NE(fresh, nullptr);
  nodeRecord->Update(fresh);
  SetOperationState(Idle);
  Object* freshHelper = fresh->GetObjectRef();
  EXPECT_EQ(record->GetAnim(), freshHelper);
  EXPECT_EQ(user->GetReference(0), freshHelper);
  EXPECT_FALSE(Alive(oldHelper)) << "the old helper was kept";
  EXPECT_EQ(record->GetPathByNumber(), Numbers({4}));
  EXPECT_EQ(record->GetLastOperation(), 124);

  // A reset keeps the record and clears its bits.
  EXPECT_EQ(record->ComputeState(), 0);
  EXPECT_EQ(record->GetFlags(), 0);
}

TEST_F(RefAnimLocDepWalk, WithoutLocalUsersTheRebindMovesNothing) {
  const std::wstring file = WriteSource();
  INode* merged = Merge(file);
  RefBase* nodeRecord = MakeNodeRecord(merged);
  RefAnim* record = LocDepRecordOf(nodeRecord);
  ASSERT_NE(record, nullptr);
  SetOperationState(Unloading);
  nodeRecord->Collect();
  SetOperationState(Idle);
  EXPECT_EQ(record->GetFlags(), 0);

  // Held elsewhere without counting as local (a watcher that is no node's):
  // the rebind leaves it on the old helper.
  auto* watcher = new RefHolder(1);
  watcher->ReplaceReference(0, merged->GetObjectRef());
  Object* old = merged->GetObjectRef();
  GetCOREInterface()->DeleteNode(merged);
  SetOperationState(Loading);
  GetCOREInterface()->MergeFromFile(file.c_str());
  INode* fresh = Node(L"Dummy");
  ASSERT_NE(fresh, nullptr);
  record->Override(fresh);
  SetOperationState(Idle);
  EXPECT_EQ(record->GetAnim(), fresh->GetObjectRef());
  EXPECT_EQ(watcher->GetReference(0), old);
  watcher->DeleteThis();
}

TEST_F(RefAnimLocDepWalk, RecordWithoutAnimatableOrResolvablePathStaysPut) {
  const std::wstring file = WriteSource();
  INode* merged = Merge(file);
  auto* empty = new RefAnimLocDep;
  RefBase* owner = MakeNodeRecord(merged);
  owner->AddRefAnim(empty);
  empty->SetPath(Names({L"BO"}));
  empty->SetPathByNumber(Numbers({4}), FALSE);
  empty->Override(merged);
  EXPECT_EQ(empty->GetAnim(), nullptr);
  EXPECT_EQ(empty->GetLastOperation(), -1) << "not even the path was resolved";

  auto* lost = new RefAnimLocDep;
  owner->AddRefAnim(lost);
  auto* box = new BoxObject;
  INode* other = GetCOREInterface()->CreateObjectNode(box);
  lost->SetAnim(box);
  lost->SetPath(Names({L"Gone"}));
  lost->SetPathByNumber(Numbers({9}), FALSE);
  lost->Override(merged);
  EXPECT_EQ(lost->GetAnim(), box);
  EXPECT_EQ(lost->GetPathByNumber(), Numbers({9}));
  GetCOREInterface()->DeleteNode(other);
}

TEST_F(RefAnimLocDepWalk, TheKindIsWhatItsCodeMakes) {
  auto* record = new RefAnimLocDep;
  EXPECT_EQ(record->KindCode(), 0x3000C);
  EXPECT_TRUE(record->IsExactKind());
  MSTR name;
  EXPECT_EQ(record->GetTypeName(name).str(), L"RefAnimLocDep");
  EXPECT_EQ(GetRefAnimLocDepDesc()->ClassID(), Class_ID(0xC, 0));
  EXPECT_EQ(GetRefAnimLocDepDesc()->SuperClassID(), REFANIM_SUPER_CLASS_ID);
  EXPECT_EQ(GetRefAnimLocDepDesc()->IsPublic(), 0);
  EXPECT_EQ(LibClassDesc(14), GetRefAnimLocDepDesc());

  // Cloning keeps the kind; the animatable comes along only while the record
  // holds it for real.
  auto* helper = new PointHelper;
  INode* node = GetCOREInterface()->CreateObjectNode(helper);
  auto* holder = new RefHolder(2);
  holder->ReplaceReference(0, record);
  record->SetAnim(helper);
  DefaultRemapDir remap;
  auto* copy = dynamic_cast<RefAnimLocDep*>(remap.CloneRef(record));
  ASSERT_NE(copy, nullptr);
  holder->ReplaceReference(1, copy);
  EXPECT_EQ(copy->GetAnim(), nullptr);
  record->SetFlags(RefAnim::LocDep, 0);
  DefaultRemapDir remap2;
  auto* real = dynamic_cast<RefAnimLocDep*>(remap2.CloneRef(record));
  ASSERT_NE(real, nullptr);
  holder->ReplaceReference(1, real);
  ASSERT_NE(real->GetAnim(), nullptr);
  EXPECT_EQ(real->GetAnim()->ClassID(), POINT_HELPER_CLASS_ID);
  EXPECT_EQ(real->GetFlags(), RefAnim::LocDep);
  holder->DeleteThis();
  GetCOREInterface()->DeleteNode(node);
}

} // namespace

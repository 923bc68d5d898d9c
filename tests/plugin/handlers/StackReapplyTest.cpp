// After a reload: the record of an operand's modifier stack puts the local
// stack back into its holder's slot (a Boolean object's operand table
// included) unless a scene node uses the fresh one, and the container
// record drives the container's interface around its re-apply.
#include "plugin/noderef/ModifierRecordsFixture.h"

#include "handlers/objects/RefAnimContainer.h"
#include "handlers/objects/RefAnimDerivObj.h"
#include "host/support/TestAnimatables.h"
#include "objects/IContainerObject.h"
#include "objects/ValueModifier.h"
#include "params/IParamBlock2.h"

namespace {

// Builds holders, stacks and containers in memory, points a record at the old object, and runs
// Override on a new root, so the re-apply is tested without a file. A record gets its path first,
// then its object while the state is Loading, and last its Modified flag if the case needs one.
// Afterwards the tests compare the object in the root's slot with the one the record tracks; these
// agree unless the object at the path is of another class.
constexpr Class_ID kHolderClassID{0x48537401, 0x7702};
constexpr Class_ID kBooleanClassID{0x7BC209AF, 0x01BBAC5F};

// Each call makes new objects, so the tracked stack and the fresh one have the same content but
// can be told apart by pointer.
IDerivedObject* Stack() {
  IDerivedObject* stack = CreateDerivedObject(new BoxObject);
  stack->AddModifier(new ValueModifier(ValueModifier::Kind::PlainValue));
  return stack;
}

// An object that holds target as reference 0, its sub-animatable "Operand".
TestObject* Holder(const Class_ID& cid, ReferenceTarget* target) {
  auto* holder = new TestObject;
  holder->SetSuperClass(GEOMOBJECT_CLASS_ID).SetClass(cid).SetRef(0, target).AddSubRef(L"Operand", 0);
  return holder;
}

// The record of what holder holds at "Operand".
template <class Record>
Record* RecordAtOperand(ReferenceTarget* tracked, bool modified) {
  auto* record = new Record;
  PathNames names;
  names.Append(WStr(L"Operand"));
  record->SetPath(names);
  // The path is given both by name and by number, and before the object is set.
  record->SetPathByNumber(PathNumbers{1}, FALSE);
  {
    // The braces end the Loading state as soon as the object is set; the flag below is set outside
    // it.
    OperationStateScope loading(Loading);
    record->SetAnim(tracked);
  }
  if (modified) record->SetFlags(RefAnim::Modified, 0);
  return record;
}

// A Boolean object's operand table: two entries.
ParamBlockDesc2 operandsDesc(0, L"Operands", 0, nullptr, 0, 0,
                             {ParamDef(0, L"operands", TYPE_REFTARG_TAB, 0).TabSize(2)});

// Each row runs one Override and names the expected winner: the tracked stack if it was edited and
// no node uses the fresh one, otherwise the fresh stack.
TEST_F(ModifierRecordsFixture, AnOperandStackGoesBackUnlessASceneNodeUsesTheFreshOne) {
  struct Row {
    const char* name;
    bool modified;
    bool boolean;
    bool freshOnANode;
    bool putBack;
  };
  const Row rows[] = {
      {"edited", true, false, false, true},
      {"edited, the fresh stack on a node", true, false, true, false},
      {"edited, a Boolean's operand", true, true, false, true},
      {"unedited", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One row puts the fresh stack on a scene node. The reset removes it, so a later row does not
    // start with a node left over.
    GetCOREInterface()->ResetScene();
    IDerivedObject* tracked = Stack();
    // The old holder keeps a reference to the tracked stack, as the object from the previous load
    // would.
    TestObject* oldHolder = Holder(kHolderClassID, tracked);
    auto* record = RecordAtOperand<RefAnimDerivObj>(tracked, row.modified);

    IDerivedObject* fresh = Stack();
    // The class id of the root is what sets the Boolean row apart from the plain holder.
    TestObject* root = Holder(row.boolean ? kBooleanClassID : kHolderClassID, fresh);
    IParamBlock2* operands = nullptr;
    if (row.boolean) {
      operands = CreateParameterBlock2(&operandsDesc, root);
      // Reference 0 already holds the operand, so the table goes in reference 1.
      root->SetRef(1, operands).AddParamBlockRef(1);
      // Both entries get the same fresh stack, so a re-apply that stops after the first match
      // would leave the second one wrong.
      operands->SetValue(0, 0, static_cast<ReferenceTarget*>(fresh), 0);
      operands->SetValue(0, 0, static_cast<ReferenceTarget*>(fresh), 1);
    }
    if (row.freshOnANode) GetCOREInterface()->CreateObjectNode(fresh);

    record->Override(root);
    // In the unedited row and the node row the record must move over to the fresh stack instead of
    // keeping the old one.
    ReferenceTarget* wanted = row.putBack ? static_cast<ReferenceTarget*>(tracked) : fresh;
    EXPECT_EQ(record->GetAnim(), wanted) << "the record follows what the holder uses";
    if (row.boolean) {
      EXPECT_EQ(operands->GetReferenceTarget(0, 0, 0), wanted);
      EXPECT_EQ(operands->GetReferenceTarget(0, 0, 1), wanted);
    } else {
      EXPECT_EQ(root->GetReference(0), wanted);
    }
    // After a put-back both holders refer to the tracked stack. MaybeAutoDelete frees only what
    // nothing refers to, so the shared stack goes with its last user.
    record->MaybeAutoDelete();
    root->MaybeAutoDelete();
    oldHolder->MaybeAutoDelete();
  }
}

// The calls a container's interface received; kept by the test, as the
// re-apply may free the container it replaces.
struct ContainerCalls {
  int stepA = 0;
  int stepB = 0;
};

// A container helper that counts the calls of its interface.
class TestContainer : public TestObject, public IContainerObject {
public:
  // The counters are held by reference, so they must outlive the container.
  TestContainer(bool ready, ContainerCalls& calls) : ready_(ready), calls_(calls) {
    SetSuperClass(HELPER_CLASS_ID).SetClass(CONTAINER_CLASS_ID);
  }
  // Only the container's id is answered here and the rest goes to the base. The using line below
  // brings back the overloads that this override would hide.
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == IID_CONTAINER ? static_cast<IContainerObject*>(this) : TestObject::GetInterface(id);
  }
  using TestObject::GetInterface;
  FPInterfaceDesc* GetDesc() override { return nullptr; }
  void ContainerStepA() override { ++calls_.stepA; }
  void ContainerStepB() override { ++calls_.stepB; }
  // Fixed at construction, so the test decides beforehand whether step B may follow.
  bool ContainerIsReady() override { return ready_; }

protected:
  FPStatus _dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) override { return FPS_NO_SUCH_FUNCTION; }

private:
  bool ready_;
  ContainerCalls& calls_;
};

// The record of a node's container helper: its path is the node's base object ("BO").
RefAnimContainer* ContainerRecord(ReferenceTarget* tracked, bool modified) {
  auto* record = new RefAnimContainer;
  PathNames names;
  names.Append(WStr(L"BO"));
  record->SetPath(names);
  record->SetPathByNumber(PathNumbers{4}, FALSE);
  {
    OperationStateScope loading(Loading);
    record->SetAnim(tracked);
  }
  if (modified) record->SetFlags(RefAnim::Modified, 0);
  return record;
}

TEST_F(ModifierRecordsFixture, AContainerRecordDrivesTheContainersAroundItsReapply) {
  struct Row {
    bool modified;
    bool ready;
  };
  // With an edited record, step A goes to the fresh container and step B to the kept one; unready,
  // step B goes to neither; unedited, the fresh container gets both.
  for (const Row& row : {Row{true, true}, Row{true, false}, Row{false, true}}) {
    SCOPED_TRACE(testing::Message() << "modified " << row.modified << " ready " << row.ready);
    GetCOREInterface()->ResetScene();
    ContainerCalls keptCalls;
    ContainerCalls freshCalls;
    // Both containers get the same readiness, so the step B counts depend only on which one the
    // record tracks.
    auto* kept = new TestContainer(row.ready, keptCalls);
    GetCOREInterface()->CreateObjectNode(kept);
    auto* record = ContainerRecord(kept, row.modified);
    auto* fresh = new TestContainer(row.ready, freshCalls);
    INode* root = GetCOREInterface()->CreateObjectNode(fresh);

    record->Override(root);
    EXPECT_EQ(freshCalls.stepA, 1) << "the fresh container first";
    EXPECT_EQ(keptCalls.stepA, 0) << "the kept one is driven at the unload, not here";
    TestContainer* tracked = row.modified ? kept : fresh;
    EXPECT_EQ(record->GetAnim(), tracked);
    EXPECT_EQ(root->GetObjectRef(), tracked);
    // The counts are read from the structs, not the containers, because the one that lost its node
    // may already be freed.
    const ContainerCalls& trackedCalls = row.modified ? keptCalls : freshCalls;
    const ContainerCalls& otherCalls = row.modified ? freshCalls : keptCalls;
    EXPECT_EQ(trackedCalls.stepB, row.ready ? 1 : 0) << "then the one the record tracks, once ready";
    EXPECT_EQ(otherCalls.stepB, 0);
    record->MaybeAutoDelete();
  }
}

TEST_F(ModifierRecordsFixture, AContainerRecordLeavesAnotherClassAtItsPathAlone) {
  ContainerCalls calls;
  auto* kept = new TestContainer(true, calls);
  GetCOREInterface()->CreateObjectNode(kept);
  auto* record = ContainerRecord(kept, true);
  auto* other = new TestObject;
  // The object shares the container's superclass but is given no container class id, so a check of
  // the superclass alone would wrongly replace it.
  other->SetSuperClass(HELPER_CLASS_ID);
  INode* root = GetCOREInterface()->CreateObjectNode(other);
  record->Override(root);
  EXPECT_EQ(root->GetObjectRef(), other);
  EXPECT_EQ(record->GetAnim(), kept);
  // Counts only go up, so a sum of 0 proves that neither step ran, even though the record is
  // marked Modified.
  EXPECT_EQ(calls.stepA + calls.stepB, 0);
  record->MaybeAutoDelete();
}

} // namespace
